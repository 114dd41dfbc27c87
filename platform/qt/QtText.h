// The code-page boundary: model text is cp874 bytes, Qt wants Unicode.
#pragma once

#include <QString>
#include <string>
#include <string_view>

QString cpToQString(std::string_view bytes);
// Characters the code page lacks are dropped.
std::string qStringToCp(const QString& text);
