#pragma once

#include <QString>

// The clock's liquid-crystal font "LCD2", added to the application's font
// table from the resources for as long as this object lives.
class DisplayFont {
public:
    DisplayFont() = default;
    DisplayFont(const DisplayFont&) = delete;
    DisplayFont& operator=(const DisplayFont&) = delete;
    ~DisplayFont() { remove(); }

    // Returns the family name; throws AppError when the font cannot be added.
    QString install();
    void remove();

private:
    int m_id = -1;
};
