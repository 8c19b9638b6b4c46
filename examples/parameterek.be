Paraméterek
===========
Egy makrónak több paramétere is lehet. A hívás után álló szavak sorra
a paraméterek helyére kerülnek a törzsben: az elsõ szó az elsõ paraméter
helyére, a második a másodikéra. A definíciók kikerülnek a szövegbõl;
az eredményben a hívások helyén a kifejtett törzsek állnak, minden más
szöveg változatlan marad.

!!DEF!! UDV #NEV #VAROS
Kedves #NEV, üdvözlünk #VAROS városában.
!!ENDDEF!!
1. Két szó, ahogy a két paraméter kéri:
!!UDV!! Anna Pécs

2. Ha egy paraméter neve egy másik paraméter nevének eleje, számít a
sorrend: a cserék a definíció fejsorának sorrendjében mennek végbe.
A ROSSZ makróban az #N cseréje jön elõbb, és az #NEV nevet is elrontja,
ezért az eredményben 1EV áll. A JO makróban az #NEV az elsõ paraméter,
így mindkét csere sikerül; a hívás szavai is ebben a sorrendben állnak.
!!DEF!! ROSSZ #N #NEV
#N. helyezett: #NEV
!!ENDDEF!!
!!DEF!! JO #NEV #N
#N. helyezett: #NEV
!!ENDDEF!!
!!ROSSZ!! 1 Kata
!!JO!! Kata 1

3. Túl kevés szó: a hívás sorában csak egy szó áll, a másodikat a makró
a következõ sorból veszi el. A két sor egy sorrá olvad, a Szeged szó
pedig a törzsbe kerül.
!!UDV!! Béla
Szeged szép város.

4. Ha a szöveg véget ér, mielõtt minden szó meglenne, a hiányzó
paraméter helyére semmi sem kerül (a városnév helyén két szóköz marad):
!!UDV!! Zoli
