Elválasztók a hívás körül
=========================
A szavakat a szóköz, a sorvég, a vesszõ, a pont, a pontosvesszõ, a
kérdõjel és a felkiáltójel választja el; a tabulátor és az ékezetes betû
a szó része. Ha a makrónak vannak paraméterei, a hívással együtt
eltûnnek a hívás és az elsõ szó közti elválasztók, meg a szavak
közöttiek is. Ami az utolsó szó után áll, az megmarad.
!!DEF!! PAR #A #B
[#A+#B]
!!ENDDEF!!
!!DEF!! CSILLAG
*
!!ENDDEF!!

1. A szóközök és a vesszõ eltûnnek, a pontosvesszõ és a két szóköz marad:
x !!PAR!!   egy,   kettõ;  maradék
2. A kérdõjel és a pont is elválaszt:
!!PAR!!?egy.kettõ? vége
3. A szavak a következõ sorokban is állhatnak; a sortörések is eltûnnek:
!!PAR!!
egy
kettõ.
4. Két hívás egymás után: az elsõ hívás utolsó szava után álló szóköz és
két felkiáltójel megmarad, ezért a második hívás is kifejtõdik.
!!PAR!! a b !!PAR!! c d
5. A paraméter nélküli makró semmit sem nyel el: ami utána áll, marad:
!!CSILLAG!!, és !!CSILLAG!!szó
6. Vigyázat: a felkiáltójel is elválasztó, így a makró a szavait a
következõ hívás nevébõl is veheti. Itt a PAR második szava a CSILLAG név
lesz, és a második hívásból csak a két záró felkiáltójel marad:
!!PAR!! egy !!CSILLAG!! kettõ
