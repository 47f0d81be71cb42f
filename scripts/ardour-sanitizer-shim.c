/* Preloaded after a sanitizer runtime into Ardour's Lua session host and its
 * plug-in scanner (scripts/ardour-sessions.sh). With the runtime preloaded,
 * glibc's gettext and locale locks of these programs are found corrupted (a
 * reader count below zero) and the first bindtextdomain in ARDOUR::init, or a
 * library's freelocale at the scanner's exit, waits for ever. A headless
 * session needs no translations, and a locale freed at exit can be left to the
 * end of the process: these calls do without the locks. */
#include <locale.h>

char* bindtextdomain(const char* inDomain, const char* inFolder)
{
    (void)inDomain;
    return (char*)inFolder;
}
char* bind_textdomain_codeset(const char* inDomain, const char* inCodeset)
{
    (void)inDomain;
    return (char*)inCodeset;
}
char* textdomain(const char* inDomain)
{
    return (char*)(inDomain != 0 ? inDomain : "messages");
}
char* gettext(const char* inText)
{
    return (char*)inText;
}
char* dgettext(const char* inDomain, const char* inText)
{
    (void)inDomain;
    return (char*)inText;
}
char* dcgettext(const char* inDomain, const char* inText, int inCategory)
{
    (void)inDomain;
    (void)inCategory;
    return (char*)inText;
}
char* ngettext(const char* inOne, const char* inMany, unsigned long inCount)
{
    return (char*)(inCount == 1 ? inOne : inMany);
}
char* dngettext(const char* inDomain, const char* inOne, const char* inMany, unsigned long inCount)
{
    (void)inDomain;
    return (char*)(inCount == 1 ? inOne : inMany);
}
char* dcngettext(const char* inDomain, const char* inOne, const char* inMany, unsigned long inCount, int inCategory)
{
    (void)inDomain;
    (void)inCategory;
    return (char*)(inCount == 1 ? inOne : inMany);
}
void freelocale(locale_t inLocale)
{
    (void)inLocale;
}
