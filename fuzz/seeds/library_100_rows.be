!!DEF!! L37
[!!L37!!!!]
!!ENDDEF!!
!!DEF!! L3
[!!L5!! x]
!!ENDDEF!!
!!DEF!! L28
<L28>
!!ENDDEF!!
!!DEF!! L31 #P
[#P!!L31!!!]
!!ENDDEF!!
!!DEF!! L37 #P
<L37 #P>
!!ENDDEF!!
!!DEF!! L1
<L1>
!!ENDDEF!!
!!DEF!! L14
<L14>
!!ENDDEF!!
!!DEF!! L30 #P
[#P!!L30!! x]
!!ENDDEF!!
!!DEF!! L53
[!!L53!!!!]
!!ENDDEF!!
!!DEF!! L32 #P
[#P!!L30!!!!]
!!ENDDEF!!
!!DEF!! L53
<L53>
!!ENDDEF!!
!!DEF!! L18 #P
[#P!!L53!!!!]
!!ENDDEF!!
!!DEF!! L42
[!!L30!!]
!!ENDDEF!!
!!DEF!! L52 #P
<L52 #P>
!!ENDDEF!!
!!DEF!! L11
[!!L42!!!!]
!!ENDDEF!!
!!DEF!! L3
[!!L3!!!]
!!ENDDEF!!
!!DEF!! L34
[!!L24!! x]
!!ENDDEF!!
!!DEF!! L32
<L32>
!!ENDDEF!!
!!DEF!! L21 #P
<L21 #P>
!!ENDDEF!!
!!DEF!! L5
[!!L3!!!]
!!ENDDEF!!
!!DEF!! L16
[!!L32!!]
!!ENDDEF!!
!!DEF!! L48
<L48>
!!ENDDEF!!
!!DEF!! L24
<L24>
!!ENDDEF!!
!!DEF!! L3
[!!L14!!]
!!ENDDEF!!
!!DEF!! L27
[!!L27!!!!]
!!ENDDEF!!
!!DEF!! L56
[!!L50!!!]
!!ENDDEF!!
!!DEF!! L9 #P
[#P!!L9!!!!]
!!ENDDEF!!
!!DEF!! L39
[!!L16!!!!]
!!ENDDEF!!
!!DEF!! L23
[!!L23!!!!]
!!ENDDEF!!
!!DEF!! L25
<L25>
!!ENDDEF!!
!!DEF!! L27
[!!L27!!!]
!!ENDDEF!!
!!DEF!! L19
[!!L19!!!!]
!!ENDDEF!!
!!DEF!! L53
[!!L16!!!!]
!!ENDDEF!!
!!DEF!! L44
<L44>
!!ENDDEF!!
!!DEF!! L17
[!!L37!!!]
!!ENDDEF!!
!!DEF!! L30
<L30>
!!ENDDEF!!
!!DEF!! L12 #P
<L12 #P>
!!ENDDEF!!
!!DEF!! L44
<L44>
!!ENDDEF!!
!!DEF!! L20 #P
[#P!!L16!!]
!!ENDDEF!!
!!DEF!! L43
<L43>
!!ENDDEF!!
!!DEF!! L24
[!!L24!! x]
!!ENDDEF!!
!!DEF!! L9 #P
[#P!!L11!!!]
!!ENDDEF!!
!!DEF!! L30
[!!L44!!!]
!!ENDDEF!!
!!DEF!! L50
<L50>
!!ENDDEF!!
!!DEF!! L56
<L56>
!!ENDDEF!!
!!DEF!! L16 #P
[#P!!L24!!!]
!!ENDDEF!!
!!DEF!! L29 #P
[#P!!L24!!!!]
!!ENDDEF!!
!!DEF!! L40
[!!L54!! x]
!!ENDDEF!!
!!DEF!! L25 #P
[#P!!L53!!!!]
!!ENDDEF!!
!!DEF!! L3 #P
<L3 #P>
!!ENDDEF!!
!!DEF!! L38
<L38>
!!ENDDEF!!
!!DEF!! L1
[!!L1!!!]
!!ENDDEF!!
!!DEF!! L16
[!!L20!!!]
!!ENDDEF!!
!!DEF!! L9
<L9>
!!ENDDEF!!
!!DEF!! L13
<L13>
!!ENDDEF!!
!!DEF!! L59
[!!L59!!!!]
!!ENDDEF!!
!!DEF!! L20 #P
[#P!!L19!!!!]
!!ENDDEF!!
!!DEF!! L35
[!!L3!! x]
!!ENDDEF!!
!!DEF!! L24
<L24>
!!ENDDEF!!
!!DEF!! L50
<L50>
!!ENDDEF!!
!!DEF!! L58
[!!L14!! x]
!!ENDDEF!!
!!DEF!! L16 #P
[#P!!L3!!]
!!ENDDEF!!
!!DEF!! L21 #P
[#P!!L25!! x]
!!ENDDEF!!
!!DEF!! L43
<L43>
!!ENDDEF!!
!!DEF!! L36 #P
[#P!!L38!!!!]
!!ENDDEF!!
!!DEF!! L29 #P
[#P!!L29!!]
!!ENDDEF!!
!!DEF!! L28
<L28>
!!ENDDEF!!
!!DEF!! L31
[!!L32!!]
!!ENDDEF!!
!!DEF!! L5
[!!L5!!!]
!!ENDDEF!!
!!DEF!! L42
[!!L48!! x]
!!ENDDEF!!
!!DEF!! L38 #P
[#P!!L19!!!!]
!!ENDDEF!!
!!DEF!! L21
[!!L8!!]
!!ENDDEF!!
!!DEF!! L55 #P
<L55 #P>
!!ENDDEF!!
!!DEF!! L33
[!!L15!!!!]
!!ENDDEF!!
!!DEF!! L11 #P
[#P!!L11!!]
!!ENDDEF!!
!!DEF!! L54
<L54>
!!ENDDEF!!
!!DEF!! L15 #P
[#P!!L30!!!!]
!!ENDDEF!!
!!DEF!! L27
[!!L29!! x]
!!ENDDEF!!
!!DEF!! L16 #P
<L16 #P>
!!ENDDEF!!
!!DEF!! L3
<L3>
!!ENDDEF!!
!!DEF!! L3 #P
[#P!!L53!!]
!!ENDDEF!!
!!DEF!! L32 #P
[#P!!L32!!!]
!!ENDDEF!!
!!DEF!! L20
[!!L13!!]
!!ENDDEF!!
!!DEF!! L53
[!!L55!!]
!!ENDDEF!!
!!DEF!! L39 #P
<L39 #P>
!!ENDDEF!!
!!DEF!! L43
[!!L6!!]
!!ENDDEF!!
!!DEF!! L5
[!!L60!! x]
!!ENDDEF!!
!!DEF!! L35 #P
[#P!!L10!! x]
!!ENDDEF!!
!!DEF!! L60 #P
[#P!!L60!!!!]
!!ENDDEF!!
!!DEF!! L55 #P
[#P!!L39!!!]
!!ENDDEF!!
!!DEF!! L6
[!!L21!!!]
!!ENDDEF!!
!!DEF!! L10
<L10>
!!ENDDEF!!
!!DEF!! L25 #P
<L25 #P>
!!ENDDEF!!
!!DEF!! L37 #P
[#P!!L39!!]
!!ENDDEF!!
!!DEF!! L24
[!!L34!!!]
!!ENDDEF!!
!!DEF!! L59
[!!L55!!]
!!ENDDEF!!
!!DEF!! L39
[!!L13!! x]
!!ENDDEF!!
!!DEF!! L10
<L10>
!!ENDDEF!!
!!DEF!! L8
<L8>
!!ENDDEF!!
!!DEF!! L50
<L50>
!!ENDDEF!!
!!L20!! b,!!L28!!!!!!L63!! b,!!L25!!!!L20!!!!!!L17!!!!L51!! b,!!L12!! a!!L2!! b,!!L23!! a
!!L47!! b,!!L27!! a!!L43!!!!!L34!! a!!L8!! b,!!L54!!!!!L44!!!!L42!!!!!L65!!!!!!L7!! b,
!!L37!! b,!!L22!!!!L54!! b,!!L12!!!!L60!! a!!L10!! b,!!L11!!!!L34!!!!!!L62!!!!L54!!
!!L53!! b,!!L29!! b,!!L3!! b,!!L59!!!!!!L64!! b,!!L39!!!!!!L20!! b,!!L22!! a!!L61!! b,!!L60!! b,
