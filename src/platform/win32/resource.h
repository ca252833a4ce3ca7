// Resource numbers shared by the resource scripts and the code.
#pragma once

#define IDI_SORVANE 1
#define IDS_TITLE 1

// Form2, the settings dialog, and its controls. OK and Cancel are the system's IDOK and IDCANCEL,
// so that Return and Escape work as they do in every dialog.
#define IDD_FORM2 100
#define IDC_LABEL1 1001   // "stereo path"
#define IDC_TEXT1 1002    // the stereo path
#define IDC_COMMAND2 1003 // Browse... for the stereo path
#define IDC_CHECK1 1004   // Use Greyscale Bitmap
#define IDC_CHECK2 1005   // Single Bitmap
#define IDC_LABEL2 1006   // "picture"
#define IDC_TEXT2 1007    // the single picture
#define IDC_COMMAND3 1008 // Browse... for the picture
#define IDC_COMMAND1 1009 // Set To Default
#define IDC_CHECK3 1010   // Span monitors
