/* Resource and control identifiers of the editor. */

/* Templates and resources */
#define IDD_MAIN            101
#define IDR_MAIN_MENU       102
#define IDD_ACT3            104
#define IDD_HERO            105
#define IDD_RETURN          106
#define IDD_SPELLS          107
#define IDI_WARRIOR         110
#define IDD_CASINO          112

/* Menu commands */
#define IDM_OPEN_NESTICLE   40003
#define IDM_OPEN_NNNESTERJ  40004
#define IDM_OPEN_FCEULTRA   108
#define IDM_OPEN_NESTOPIA   113
#define IDM_OPEN_NEWER      40015 /* FCEUX, Mesen, Nestopia UE, RetroArch */
#define IDM_SAVE            40006
#define IDM_EXIT            40002
#define IDM_ACT3            40007
#define IDM_RETURN          40008
#define IDM_HERO            40009
#define IDM_MAGIC_HERO      40010
#define IDM_MAGIC_CRISTO    40011
#define IDM_MAGIC_NARA      40012
#define IDM_MAGIC_MARA      40013
#define IDM_MAGIC_BREY      40014
#define IDM_CASINO          111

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
#define IDC_ITEM1           1017 /* slots 1 to 8: 1017 to 1024 */
#define IDC_EQUIPPED1       1041 /* slots 1 to 8: 1041 to 1048 */
#define IDC_EXPERIENCE      1116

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
#define IDC_MALE            1033
#define IDC_FEMALE          1034

/* Return locations dialog: byte b, bit k is 1041 + 8*b + k, to 1080 */
#define IDC_RETURN_FIRST    1041

/* Spells dialog: byte j, bit k is 1081 + 8*j + k, to 1104 */
#define IDC_SPELL_FIRST     1081

/* Casino dialog: value i is 1105 + i, to 1117 */
#define IDC_CASINO_FIRST    1105

/* Version resource */
#define IDV_VERSION         1

#ifndef IDC_STATIC
#define IDC_STATIC          (-1)
#endif
