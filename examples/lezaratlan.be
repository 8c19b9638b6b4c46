A záró sor
==========
A törzs a záró kulcsszóig tart (két felkiáltójel, ENDDEF, két
felkiáltójel), de csak akkor, ha utána rögtön vége a sornak.

1. Szóköz a záró kulcsszó után: az alábbi definíció elsõ záró sorának
végén egy szóköz áll, ezért az nem zár le semmit. A törzs a következõ
helyes záró sorig tart, a hibás záró sort is beleértve, és a hívás
mindhárom sort az eredménybe teszi.
!!DEF!! SZOKOZ
elsõ sor
!!ENDDEF!! 
ez is a törzsbe került
!!ENDDEF!!
!!SZOKOZ!!

2. Hiányzó záró sor: az utolsó definíciónak nincs záró sora, ezért a
törzse a szöveg végéig tart. Ami utána áll, mind a törzsbe kerül, és a
szövegbõl eltûnik. A hívása itt, a definíció elõtt áll, így az
eredményben a következõ két sor mutatja, mi került a törzsbe:
!!VEGIG!!
!!DEF!! VEGIG
Ez a sor és a következõ a lezáratlan definíció törzse.
Az eredményben csak a hívás helyén jelennek meg.
