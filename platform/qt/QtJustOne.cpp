#include "platform/qt/QtJustOne.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <unistd.h>

#include "platform/qt/QtServices.h"

TPBJustOne::TPBJustOne(const QString& name, QObject* parent) : QObject(parent) {
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !QDir(dir).exists()) dir = QDir::tempPath();
    FPath = QDir(dir).filePath(QString("%1-%2.sock").arg(name).arg(getuid()));
}

TPBJustOne::~TPBJustOne() {
    if (FServer) FServer->close();
}

bool TPBJustOne::Claim() {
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
