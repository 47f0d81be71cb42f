// A decimal-comma LC_NUMERIC for tests that check numbers read and written
// the same under any locale.
#pragma once

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

// Makes LC_NUMERIC a decimal-comma locale for the life of the object (with
// localedef into the test's temporary folder when the system has none) and
// puts "C" back afterwards.
class DecimalCommaNumeric
{
public:
    DecimalCommaNumeric()
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
            if (Use(name))
                return;
        const char* tmp = std::getenv("KYV_TEST_TMP");
        const auto folder = std::filesystem::path(tmp ? tmp : "/tmp") / "decimal_comma_locales";
        std::filesystem::create_directories(folder);
        // Made once per build tree. The C library remembers a locale it failed
        // to find, so it is asked only once the files are there.
        const auto made = folder / "de_DE.UTF-8";
        if (!std::filesystem::exists(made / "LC_NUMERIC"))
        {
            const std::string command = "localedef -i de_DE -f UTF-8 " + made.string() + " >/dev/null 2>&1";
            if (std::system(command.c_str()) == -1)
                return;
        }
        setenv("LOCPATH", folder.c_str(), 1);
        Use("de_DE.UTF-8");
    }
    ~DecimalCommaNumeric() { std::setlocale(LC_NUMERIC, "C"); }
    bool Active() const { return mActive; }

private:
    bool Use(const char* inName)
    {
        mActive = std::setlocale(LC_NUMERIC, inName) != nullptr && std::string(std::localeconv()->decimal_point) == ",";
        return mActive;
    }
    bool mActive = false;
};
