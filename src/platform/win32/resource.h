// Resource numbers shared by the resource script and the code.
#pragma once

#define IDI_SORVANE 1
#define IDS_TITLE 1
