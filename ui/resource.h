/* Resource and control identifiers of the editor. */

/* Templates and resources */
#define IDD_MAIN            101
#define IDR_MAIN_MENU       102
/* Templates are looked up apart from commands and controls, so their numbers need to differ only
   among themselves; 111, a command below, could name a template too. */
#define IDD_ACT3            104
#define IDD_HERO            105
#define IDD_RETURN          106
#define IDD_SPELLS          107
#define IDI_WARRIOR         110
#define IDD_CASINO          112

/* Menu commands */
#define IDM_OPEN_NESTICLE   40003
/* The five open commands share one case in runMainCommand, which hands the id on to openStateFile
   to tell them apart. */
#define IDM_OPEN_NNNESTERJ  40004
/* Menu commands and control notifications both arrive as the low word of WM_COMMAND, so a command
   must not share a number with a control on the main dialog, nor with IDOK or IDCANCEL. */
#define IDM_OPEN_FCEULTRA   108
#define IDM_OPEN_NESTOPIA   113
/* Any emulator: the format told by the file */
#define IDM_OPEN_NEWER      40015
#define IDM_SAVE            40006
#define IDM_EXIT            40002
#define IDM_ACT3            40007
#define IDM_RETURN          40008
#define IDM_HERO            40009
/* These five must stay consecutive and in party order, because the member is found by subtraction:
   IDM_MAGIC_NARA gives 40012 - 40010 = 2. */
#define IDM_MAGIC_HERO      40010
#define IDM_MAGIC_CRISTO    40011
#define IDM_MAGIC_NARA      40012
#define IDM_MAGIC_MARA      40013
#define IDM_MAGIC_BREY      40014
#define IDM_CASINO          111
#define IDM_PUT_BACK        40016 /* Put Back the File as Opened */

/* Main dialog: the party member page */
#define IDC_MEMBER_LIST     1002
#define IDC_LEVEL           1005
#define IDC_STRENGTH        1006
#define IDC_AGILITY         1007
#define IDC_VITALITY        1008
#define IDC_INTELLIGENCE    1009
#define IDC_LUCK            1010
#define IDC_HP1             1011
#define IDC_HP2             1012
#define IDC_MP1             1013
#define IDC_MP2             1014
#define IDC_COINS           1015
#define IDC_GOLD            1016
/* Equal to IDC_CASINO12, which does no harm while the two boxes sit in different dialogs, as a
   control is looked up within its own dialog. */
#define IDC_EXPERIENCE      1116

/* Inventory slots 1 to 8, slot i (from 0) being IDC_ITEM1 + i: the item
   lists and their "Equipped" boxes */
#define IDC_ITEM1           1017
/* The page reaches these by adding the slot to IDC_ITEM1, so the run must have no gaps. */
#define IDC_ITEM2           1018
#define IDC_ITEM3           1019
#define IDC_ITEM4           1020
#define IDC_ITEM5           1021
#define IDC_ITEM6           1022
#define IDC_ITEM7           1023
#define IDC_ITEM8           1024
/* Runs in step with the item lists: slot 3 pairs list 1020 with box 1044. The same numbers serve
   IDC_RETURN1 to IDC_RETURN8 in another dialog. */
#define IDC_EQUIPPED1       1041
#define IDC_EQUIPPED2       1042
#define IDC_EQUIPPED3       1043
#define IDC_EQUIPPED4       1044
#define IDC_EQUIPPED5       1045
#define IDC_EQUIPPED6       1046
#define IDC_EQUIPPED7       1047
#define IDC_EQUIPPED8       1048

/* Act 3 merchant dialog */
#define IDC_WAGES           1025
#define IDC_STOCK_MALICE    1026
#define IDC_STOCK_SICKLE    1027
#define IDC_STOCK_BOOMERANG 1028
#define IDC_PROFITS         1029
#define IDC_SHOP_SLOT       1030
#define IDC_SHOP_ITEM       1031

/* Hero name dialog */
#define IDC_HERO_NAME       1032
/* Storing looks at this button alone: checked gives sex 0, anything else gives 1. */
#define IDC_MALE            1033
#define IDC_FEMALE          1034

/* Return locations dialog: bit k of byte b is IDC_RETURN1 + 8*b + k */
#define IDC_RETURN1         1041
#define IDC_RETURN2         1042
#define IDC_RETURN3         1043
#define IDC_RETURN4         1044
#define IDC_RETURN5         1045
#define IDC_RETURN6         1046
#define IDC_RETURN7         1047
#define IDC_RETURN8         1048
#define IDC_RETURN9         1049
#define IDC_RETURN10        1050
#define IDC_RETURN11        1051
#define IDC_RETURN12        1052
#define IDC_RETURN13        1053
#define IDC_RETURN14        1054
#define IDC_RETURN15        1055
#define IDC_RETURN16        1056
#define IDC_RETURN17        1057
#define IDC_RETURN18        1058
#define IDC_RETURN19        1059
/* Byte 2, bit 3: 1041 + 16 + 3 = 1060. A number moved out of sequence would tie its box to another
   bit. */
#define IDC_RETURN20        1060
#define IDC_RETURN21        1061
#define IDC_RETURN22        1062
#define IDC_RETURN23        1063
#define IDC_RETURN24        1064
#define IDC_RETURN25        1065
#define IDC_RETURN26        1066
#define IDC_RETURN27        1067
#define IDC_RETURN28        1068
#define IDC_RETURN29        1069
#define IDC_RETURN30        1070
#define IDC_RETURN31        1071
#define IDC_RETURN32        1072
#define IDC_RETURN33        1073
#define IDC_RETURN34        1074
#define IDC_RETURN35        1075
#define IDC_RETURN36        1076
#define IDC_RETURN37        1077
#define IDC_RETURN38        1078
#define IDC_RETURN39        1079
#define IDC_RETURN40        1080

/* Spells dialog: bit k of spell byte j is IDC_SPELL1 + 8*j + k */
#define IDC_SPELL1          1081
#define IDC_SPELL2          1082
#define IDC_SPELL3          1083
#define IDC_SPELL4          1084
#define IDC_SPELL5          1085
#define IDC_SPELL6          1086
#define IDC_SPELL7          1087
#define IDC_SPELL8          1088
#define IDC_SPELL9          1089
#define IDC_SPELL10         1090
#define IDC_SPELL11         1091
#define IDC_SPELL12         1092
#define IDC_SPELL13         1093
#define IDC_SPELL14         1094
#define IDC_SPELL15         1095
#define IDC_SPELL16         1096
#define IDC_SPELL17         1097
#define IDC_SPELL18         1098
#define IDC_SPELL19         1099
#define IDC_SPELL20         1100
#define IDC_SPELL21         1101
#define IDC_SPELL22         1102
#define IDC_SPELL23         1103
/* The last box is byte 2, bit 7: 1081 + 16 + 7 = 1104, so the 24 boxes cover three bytes exactly. */
#define IDC_SPELL24         1104

/* Casino dialog: statistic i (from 0) is IDC_CASINO1 + i */
#define IDC_CASINO1         1105
#define IDC_CASINO2         1106
#define IDC_CASINO3         1107
#define IDC_CASINO4         1108
#define IDC_CASINO5         1109
#define IDC_CASINO6         1110
#define IDC_CASINO7         1111
#define IDC_CASINO8         1112
#define IDC_CASINO9         1113
#define IDC_CASINO10        1114
#define IDC_CASINO11        1115
/* Statistic 11: 1105 + 11 = 1116. */
#define IDC_CASINO12        1116
#define IDC_CASINO13        1117

/* Version resource */
#define IDV_VERSION         1

#ifndef IDC_STATIC
/* For labels that no code needs to find; the guard keeps a definition already made by the Windows
   headers. */
#define IDC_STATIC          (-1)
#endif
