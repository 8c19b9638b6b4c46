	 
!!DEF!!
 
!!ENDDEF!!
!!A!! 	 
a,?DEF !
!!DE!!DEF!! m1?x P
!!ENDDEF!! 
F!! m1 #P2 aa #A#B
; 	 !!m1!! a €ÿ par È 
!!DEF!! m1
!!m1!! !!m1!!
!!ENDDEF!!
!!DEF!! m1
!!m1!! !!m1!!
!!ENDDEF!!
!!DEF!! m1
!!m1!! !!m1!!
!!ENDDEF!!
!!DEF!! m1
!!m1!! !!m1!!
!!ENDDEF!!
!!DEF!! m1
!!m1!! !!m1!!
!!ENDDEF!!
!!DEF!! m1
!!m1!! !!m1!!
!!ENDDEF!!
!!DEF!! m1
!!m1!! !!m1!!
!!ENDDEF!!
!!DEF!! m1
!!m1!! !!m1!!
!!ENDDEF!!
!!DEF!! m1
!!m1!! !!m1!!
!!ENDDEF!!
!!DEF!! m1
!!m1!! !!m1!!
!!ENDDEF!!
!!DEF!! m1
!!m1!! !!m1!!
!!ENDDEF!!
!!DEF!! m1
!!m1!! !!m1!!
!!ENDDEF!!
!!DEF!! m1
!!m1!! !!m1!!
!!ENDDEF!!
!!DEF!! m1
!!m1!! !!m1!!
!!ENDDEF!!
!!DEF!! m1
!!m1!! !!m1!!
!!ENDDEF!!
!!DEF!! m1
!!m1!! !!m1!!
!!ENDDEF!!
!!DEF!! m1
!!m1!! !!m1!!
!!ENDDEF!!
!!DEF!! m1
!!m1!! !!m1!!
!!ENDDEF!!
!!m1!! x y
