A menetek sorrendje
===================
A kifejtés makrónként egy menetben zajlik, a tábla sorrendjében, vagyis
abban a sorrendben, ahogy a definíciók a szövegben állnak. Minden menet
az elõzõ menet eredményén dolgozik, a már beillesztett törzseken is. A
definíció helye mindegy: a gyûjtés elõbb minden definíciót kivesz, így a
hívás a definíció elõtt is állhat, mint az 1) sorban.
1) !!ELSO!! kint
!!DEF!! ELSO #X
[elsõ #X !!MASODIK!! belül ]
!!ENDDEF!!
!!DEF!! MASODIK #Y
{második #Y !!ELSO!! vissza }
!!ENDDEF!!
!!DEF!! ONMAGA
(önmaga !!ONMAGA!!)
!!ENDDEF!!
2) !!MASODIK!! kint
3) !!ONMAGA!!
4) !!HARMADIK!! marad

Az ELSO törzse egy késõbbi makrót, a MASODIK nevût hívja: ezt a hívást a
MASODIK menete még megtalálja és kifejti (1. sor). A MASODIK törzse egy
korábbit, az ELSO nevût hívja: az ELSO menete ekkor már lezajlott, ezért
ez a hívás szövegként marad az eredményben (1. és 2. sor). A saját
menetében a makró a beillesztett törzset nem keresi át, így az ONMAGA
önhívása is szövegként marad (3. sor). A HARMADIK nevû makrót senki sem
definiálta: a hívása változatlan marad, hibaüzenet nélkül (4. sor).
Az ablakban a Makrószûrés gomb újabb megnyomása a szövegként maradt ELSO
és ONMAGA hívásokat is kifejti, de a beillesztett törzsek újabb hívásokat
hoznak: minden megnyomás egy szinttel mélyebbre visz.
