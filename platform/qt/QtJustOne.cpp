#include "platform/qt/QtJustOne.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/qt/QtServices.h"

namespace {

// A folder of this user's that no one else may write to: a socket in it cannot be another
// user's, who could otherwise answer for us and end every start of the program.
bool isPrivateDir(const QString& dir) {
    if (dir.isEmpty()) return false;
    struct stat st {};
    return lstat(QFile::encodeName(dir).constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

TPBJustOne::TPBJustOne(const QString& name, QObject* parent) : QObject(parent) {
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!isPrivateDir(dir)) {
        // Without a private runtime folder, one of our own in the temporary folder.
        dir = QDir(QDir::tempPath()).filePath(QString("qvword-runtime-%1").arg(getuid()));
        mkdir(QFile::encodeName(dir).constData(), 0700);
        if (!isPrivateDir(dir)) dir.clear();
    }
    if (!dir.isEmpty()) FPath = QDir(dir).filePath(QString("%1-%2.sock").arg(name).arg(getuid()));
}

TPBJustOne::~TPBJustOne() {
    if (FServer) FServer->close();
}

bool TPBJustOne::Claim() {
    if (FPath.isEmpty()) return true;   // no private place for the socket: run without the guard
    {
        QLocalSocket probe;
        probe.connectToServer(FPath);
        if (probe.waitForConnected(500)) {
            probe.write("activate\n");
            probe.waitForBytesWritten(500);
            probe.disconnectFromServer();
            return false;
        }
    }
    // Nobody answers: a socket file left by a crashed run is stale.
    QLocalServer::removeServer(FPath);
    FServer = new QLocalServer(this);
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    if (!FServer->listen(FPath)) return true;   // run anyway; only the guard is missing
    connect(FServer, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = FServer->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                if (s->readAll().startsWith("activate") && OnActivate) GuardedCall(OnActivate);
            });
        }
    });
    return true;
}
