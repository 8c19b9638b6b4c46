!!DEF!! L1
b
!!ENDDEF!!
!!DEF!! L2
c
!!ENDDEF!!
!!DEF!! L3
d
!!ENDDEF!!
!!DEF!! L4
e
!!ENDDEF!!
!!DEF!! L5
f
!!ENDDEF!!
!!DEF!! L6
g
!!ENDDEF!!
!!DEF!! L7
h
!!ENDDEF!!
!!DEF!! L8
i
!!ENDDEF!!
!!DEF!! L9
j
!!ENDDEF!!
!!DEF!! L10
k
!!ENDDEF!!
!!DEF!! L11
l
!!ENDDEF!!
!!DEF!! L12
m
!!ENDDEF!!
!!DEF!! L13
n
!!ENDDEF!!
!!DEF!! L14
o
!!ENDDEF!!
!!DEF!! L15
p
!!ENDDEF!!
!!DEF!! L16
q
!!ENDDEF!!
!!DEF!! L17
r
!!ENDDEF!!
!!DEF!! L18
s
!!ENDDEF!!
!!DEF!! L19
t
!!ENDDEF!!
!!DEF!! L20
u
!!ENDDEF!!
!!DEF!! L21
v
!!ENDDEF!!
!!DEF!! L22
w
!!ENDDEF!!
!!DEF!! L23
x
!!ENDDEF!!
!!DEF!! L24
y
!!ENDDEF!!
!!DEF!! L25
z
!!ENDDEF!!
!!DEF!! L26
a
!!ENDDEF!!
!!DEF!! L27
b
!!ENDDEF!!
!!DEF!! L28
c
!!ENDDEF!!
!!DEF!! L29
d
!!ENDDEF!!
!!DEF!! L30
e
!!ENDDEF!!
!!DEF!! L31
f
!!ENDDEF!!
!!DEF!! L32
g
!!ENDDEF!!
!!DEF!! L33
h
!!ENDDEF!!
!!DEF!! L34
i
!!ENDDEF!!
!!DEF!! L35
j
!!ENDDEF!!
!!DEF!! L36
k
!!ENDDEF!!
!!DEF!! L37
l
!!ENDDEF!!
!!DEF!! L38
m
!!ENDDEF!!
!!DEF!! L39
n
!!ENDDEF!!
!!DEF!! L40
o
!!ENDDEF!!
!!DEF!! L41
p
!!ENDDEF!!
!!DEF!! L42
q
!!ENDDEF!!
!!DEF!! L43
r
!!ENDDEF!!
!!DEF!! L44
s
!!ENDDEF!!
!!DEF!! L45
t
!!ENDDEF!!
!!DEF!! L46
u
!!ENDDEF!!
!!DEF!! L47
v
!!ENDDEF!!
!!DEF!! L48
w
!!ENDDEF!!
!!DEF!! L49
x
!!ENDDEF!!
!!DEF!! L50
y
!!ENDDEF!!
!!DEF!! L51
z
!!ENDDEF!!
!!DEF!! L52
a
!!ENDDEF!!
!!DEF!! L53
b
!!ENDDEF!!
!!DEF!! L54
c
!!ENDDEF!!
!!DEF!! L55
d
!!ENDDEF!!
!!DEF!! L56
e
!!ENDDEF!!
!!DEF!! L57
f
!!ENDDEF!!
!!DEF!! L58
g
!!ENDDEF!!
!!DEF!! L59
h
!!ENDDEF!!
!!DEF!! L60
i
!!ENDDEF!!
!!DEF!! L61
j
!!ENDDEF!!
!!DEF!! L62
k
!!ENDDEF!!
!!DEF!! L63
l
!!ENDDEF!!
!!DEF!! L64
m
!!ENDDEF!!
!!DEF!! L65
n
!!ENDDEF!!
!!DEF!! L66
o
!!ENDDEF!!
!!DEF!! L67
p
!!ENDDEF!!
!!DEF!! L68
q
!!ENDDEF!!
!!DEF!! L69
r
!!ENDDEF!!
!!DEF!! L70
s
!!ENDDEF!!
!!DEF!! L71
t
!!ENDDEF!!
!!DEF!! L72
u
!!ENDDEF!!
!!DEF!! L73
v
!!ENDDEF!!
!!DEF!! L74
w
!!ENDDEF!!
!!DEF!! L75
x
!!ENDDEF!!
!!DEF!! L76
y
!!ENDDEF!!
!!DEF!! L77
z
!!ENDDEF!!
!!DEF!! L78
a
!!ENDDEF!!
!!DEF!! L79
b
!!ENDDEF!!
!!DEF!! L80
c
!!ENDDEF!!
!!DEF!! L81
d
!!ENDDEF!!
!!DEF!! L82
e
!!ENDDEF!!
!!DEF!! L83
f
!!ENDDEF!!
!!DEF!! L84
g
!!ENDDEF!!
!!DEF!! L85
h
!!ENDDEF!!
!!DEF!! L86
i
!!ENDDEF!!
!!DEF!! L87
j
!!ENDDEF!!
!!DEF!! L88
k
!!ENDDEF!!
!!DEF!! L89
l
!!ENDDEF!!
!!DEF!! L90
m
!!ENDDEF!!
!!DEF!! L91
n
!!ENDDEF!!
!!DEF!! L92
o
!!ENDDEF!!
!!DEF!! L93
p
!!ENDDEF!!
!!DEF!! L94
q
!!ENDDEF!!
!!DEF!! L95
r
!!ENDDEF!!
!!DEF!! L96
s
!!ENDDEF!!
!!DEF!! L97
t
!!ENDDEF!!
!!DEF!! L98
u
!!ENDDEF!!
!!DEF!! L99
v
!!ENDDEF!!
!!DEF!! L100
w
!!ENDDEF!!
!!DEF!! L101
x
!!ENDDEF!!
!!DEF!! L102
y
!!ENDDEF!!
!!DEF!! L103
z
!!ENDDEF!!
!!DEF!! L104
a
!!ENDDEF!!
!!DEF!! L105
b
!!ENDDEF!!
!!DEF!! L106
c
!!ENDDEF!!
!!DEF!! L107
d
!!ENDDEF!!
!!DEF!! L108
e
!!ENDDEF!!
!!DEF!! L109
f
!!ENDDEF!!
!!DEF!! L110
g
!!ENDDEF!!
!!DEF!! L111
h
!!ENDDEF!!
!!DEF!! L112
i
!!ENDDEF!!
!!DEF!! L113
j
!!ENDDEF!!
!!DEF!! L114
k
!!ENDDEF!!
!!DEF!! L115
l
!!ENDDEF!!
!!DEF!! L116
m
!!ENDDEF!!
!!DEF!! L117
n
!!ENDDEF!!
!!DEF!! L118
o
!!ENDDEF!!
!!DEF!! L119
p
!!ENDDEF!!
!!DEF!! L120
q
!!ENDDEF!!
!!L78!!!!L115!!!!L6!!!!L129!!!!L95!!!!L119!!!!L78!!!!L48!!!!L61!!!!L58!!!!L96!!!!L42!!!!L7!!!!L9!!!!L15!!!!L43!!!!L108!!!!L79!!!!L43!!!!L51!!!!!!L7!!!
!!L8!!!!L44!!!!L120!!!!L81!!!!L11!!!!L130!!!!L63!!!!L10!!!!L5!!!!L37!!!!L126!!!!L117!!!!L91!!!!L6!!!!L108!!!!L92!!!!L67!!!!L5!!!!L40!!!!L66!!!!!!L7!!!
!!L11!!!!L37!!!!L62!!!!L30!!!!L122!!!!L76!!!!L90!!!!L82!!!!L110!!!!L85!!!!L76!!!!L110!!!!L15!!!!L28!!!!L124!!!!L93!!!!L125!!!!L112!!!!L121!!!!L92!!!!!!L7!!!
