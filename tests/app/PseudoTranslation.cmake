# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DTEMPLATE=dravik.ts -DOUT=pseudo.ts -P PseudoTranslation.cmake
# A translation of the template in which every text becomes "[!" text "!]": loaded, it shows at
# a glance which texts on the screen never went through the translator. A translator's note may
# stand between a text and its translation.
file(READ ${TEMPLATE} ts)
string(REGEX REPLACE
       "<source>(([^<]|<byte value=\"x[0-9a-f]+\"/>)*)</source>([ \t\r\n]*(<extracomment>[^<]*</extracomment>[ \t\r\n]*)?)<translation type=\"unfinished\"></translation>"
       "<source>\\1</source>\\3<translation>[!\\1!]</translation>" ts "${ts}")
# A text with a number ("%n days") has its forms, one in a template of no language.
string(REGEX REPLACE
       "<source>(([^<]|<byte value=\"x[0-9a-f]+\"/>)*)</source>([ \t\r\n]*(<extracomment>[^<]*</extracomment>[ \t\r\n]*)?)<translation type=\"unfinished\">([ \t\r\n]*)<numerusform></numerusform>([ \t\r\n]*)</translation>"
       "<source>\\1</source>\\3<translation>\\5<numerusform>[!\\1!]</numerusform>\\6</translation>" ts "${ts}")
if(ts MATCHES "type=\"unfinished\"")
  message(FATAL_ERROR "a text of ${TEMPLATE} was left without its pseudo-translation")
endif()
file(WRITE ${OUT} "${ts}")
