!!DEF!! BA a #P2
A1!!9


!!ENDDEF!!
!!DEF!! A1 # A1 #P2
!!!A1!!##P  

!!ENDDEF!!
!!DEF!! A1
!!A!!!
!!ENDDEF!!
!! z}!!!!!!!
  
!!!
!!z} A1 !!A1!!,,!.
<åÞ!!DEF!! A1 #P2
A1!!BA!! lØ#P2!!!!
!!ENDDEF!!
!!
BA!!BA!! 1 z}z}  BA!!A1!! !!BA!! y #Q y 
A1  A1 
!!!!BA!!
  €ÿ  !!BA!!!!A1!!!? b	c!!DEF!! BA
!!!!!!!!!!     A1
!!ENDDEF!!
BA!!

~~~
!!DEF!! A1 #P2
!!
#P2   #P2
!!ENDDEF!!
!!DEF!! A1
!!!
!!ENDDEF!!
!!DEF!! A1 #P
A1?
xŸŒé
, !!
!!ENDDEF!!
!!!!!!!BA !!DEF!! A1 #P # #P
!!A1!!BA#!!!!!BA!! x,×!!A1
!!ENDDEF!!
!!!

!!!A1ENDDEF?

 
A1A1!!  !! 
!!!!!!!!! A1 !! BA!! !!!!
BAA1 ?BA.
 îqÝ !!!!!!!!!!!!!!
  !!!!!  !!!!
!!  ùƒlD
