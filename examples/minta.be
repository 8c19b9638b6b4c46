!!DEF!! M1 #P
| aaaa #P
!!ENDDEF!!
.... !!M1!! par !!M1!! p2 
....
