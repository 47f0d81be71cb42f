// Theme metrics: fixed figures of a window frame, since no theme service exists.
#include "platform/win32/Win32.h"

int GetThemeSysSize(HTHEME /*inTheme*/, int inSizeId)
{
    switch (inSizeId)
    {
        case SM_CXPADDEDBORDER:
            return 4;
        case SM_CYSIZE:
            return 22;
        default:
            return 0;
    }
}
