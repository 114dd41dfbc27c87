// A web view for tests: it shows a blank widget and writes each call into a log.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include "app/Preview.h"

namespace wptest {

class TLogBrowser : public TBrowser {
public:
    TLogBrowser(QWidget* parent, std::vector<std::string>* log) : FWidget(new QWidget(parent)), FLog(log) {}
    QWidget* Widget() override { return FWidget; }
    void Navigate(const std::string& file) override { FLog->push_back("navigate " + file); }
    void Stop() override { FLog->push_back("stop"); }
    void Refresh() override { FLog->push_back("refresh"); }

private:
    QWidget* FWidget;
    std::vector<std::string>* FLog;
};

}  // namespace wptest
