#pragma once
// A dialog as data: its caption, size and controls in dialog units, the way a dialog
// template describes it. CTemplateDialog builds the widgets from it.
#include <vector>

enum class EControlKind { Edit, PushButton, Label, Icon, ProgressBar };

// Only the settings that change how the widget behaves here: Qt edits scroll by themselves
// and labels show '&' as it is, so automatic scrolling and "no prefix" need no flag.
enum EControlStyle : unsigned {
    CS_NONE = 0,
    CS_DEFAULT = 1u << 0,    // the default push button
    CS_MULTILINE = 1u << 1,  // edit: several lines
    CS_READONLY = 1u << 2,   // edit: the user cannot change the text
    CS_VSCROLL = 1u << 3,    // edit: vertical scroll bar always shown
};

struct CControlTemplate {
    int nId;
    EControlKind kind;
    unsigned nStyle;
    const char* pszText;  // null: no text
    int x, y, cx, cy;     // dialog units; an icon with no size takes the icon's own
    int nIcon = 0;        // icon resource of an Icon control
};

struct CDialogTemplate {
    int nId;
    const char* pszCaption;
    int cx, cy;  // client area, dialog units
    std::vector<CControlTemplate> controls;
};
