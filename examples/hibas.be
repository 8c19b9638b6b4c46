Hibás definíciók
================
A gyûjtés minden szöveget elfogad, és soha nem jelez hibát. Ez a példa
megmutatja, mit kezd az üres névvel, a kétszer definiált névvel és az
egymásba ágyazott definícióval.

1. Üres név: a definíció kezdõsorában a kulcsszó után nem áll név (ilyen
a Makróséma gomb üres váza is). A makró neve üres, a hívása így négy
felkiáltójel egymás után, bárhol álljon is a szövegben.
!!DEF!!
(névtelen)
!!ENDDEF!!
a !!!! b

2. Kétszer definiált név: mindkét definíció bekerül a táblába, de a
hívást mindkét menetben az elsõ definíció fejti ki, a második sosem.
!!DEF!! KETSZER #P
elsõ változat: #P
!!ENDDEF!!
!!DEF!! KETSZER #P
második változat: #P
!!ENDDEF!!
!!KETSZER!! alma

3. Egymásba ágyazott definíció: a belsõ kezdõsor egyszerû törzsszöveg.
A KINT törzse az elsõ záró sorig tart, a második záró sor és ami elõtte
áll, a szövegben marad. BENT nevû makró nem jön létre, a hívása
megmarad, a KINT hívása pedig a belsõ kezdõsort teszi az eredménybe.
!!DEF!! KINT
!!DEF!! BENT
bent
!!ENDDEF!!
Ez a sor már nem a törzs része.
!!ENDDEF!!
!!KINT!!
!!BENT!!
