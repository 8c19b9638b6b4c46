!!DEF!! A10 #P2 # #P2
!!B²BA
!!ENDDEF!!
!!DEF!! A10
!!A
!!A1
!!ENDDEF!!
!!DEF!! BA A10
!!!!BA!! ;
A10A10A10!!BA
!!ENDDEF!!
!!BBA  q !!BA!!?z} Ž!! õ  
!!DEF!! BA #P2 q q
! 
qBA
!!ENDDEF!!
BA
!!!!  
 !!BA!!!!!!!!!
!
!!!!!BA!! y z} b	c +óx¾!!     ?y!!BA!!
A10!!!!A10!! q,?z} #Q a0!!¸ï<ÎA10  BA!
!!10!!  BA
!!A1!!BA!! #Q?!b	c õ!!BA!!! !!A10!!#Q !!!!!!!!!!BA


~~~
!!DEF!! BA
;#P!!A10!!A10 !!
!!ENDDEF!!
!!DEF!! A10
!!!BA!! BA ìÈ‡A10!!
!!ENDDEF!!
!!DEF!! BA
!!
!!ENDDEF!!
!!DEF!! A10
!!A  !!A10!!BA
!!ENDDEF!!
!!!!A10!! õ;,Ÿ>k õ  
!!A10!! !!A10!! 
!!! 
 b	cz}  !!A10!! ENDDEF   

A10
!!!!BA!!!! BA!!A10!! !!BA!!, 
!!A10x !!! !!BA!!!!BA!! #P !!!!!!!!ENDDEF  