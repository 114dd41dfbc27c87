// The code-page boundary: model text is cp874 bytes, Qt wants Unicode.
#pragma once

#include <QString>
#include <QValidator>
#include <string>
#include <string_view>

QString cpToQString(std::string_view bytes);
// Characters the code page lacks are dropped.
std::string qStringToCp(const QString& text);

// Keeps only the characters the code page has, so that a field shows what it holds:
// dropping them later instead would show "café" over a stored "caf".
class TCodePageValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};
