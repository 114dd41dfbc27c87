// The single-instance guard: the first start of the program owns a local socket named after
// the user; a later start tells it to come to the front and then ends.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QLocalServer;

class TPBJustOne : public QObject {
public:
    // name: the socket's name, made unique per user.
    explicit TPBJustOne(const QString& name = "qvword", QObject* parent = nullptr);
    ~TPBJustOne() override;

    // True when this process is the first: it then listens and calls OnActivate whenever a
    // later start asks for it. False when another instance answered: it has been asked to
    // come to the front and this process should end.
    bool Claim();
    std::function<void()> OnActivate;
    // Where the socket lies: in the user's private runtime directory, or else in a folder of
    // the user's own in the temporary folder; empty (no guard) when neither is private.
    QString SocketPath() const { return FPath; }

private:
    QString FPath;
    QLocalServer* FServer = nullptr;
};
