#pragma once

// What tests of the layers below the windows need: Qt Core alone.

#include "platform/ThreadScheduling.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Each test executable gets folders of its own (settings, data, cache,
// documents), set before Qt reads them; nothing lands in the user's home.
inline void useOwnFolders(const QTemporaryDir& home) {
    const QString root = home.path();
    for (const char* sub : {"config", "data", "cache", "Dokumente"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + "/config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + "/data"));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(root + "/cache"));
    QFile dirs(root + "/config/user-dirs.dirs");
    if (dirs.open(QIODevice::WriteOnly))
        dirs.write("XDG_DOCUMENTS_DIR=\"" + QFile::encodeName(root) + "/Dokumente\"\n");
}

// A test executable's main with folders of its own, on the application class `App`.
#define TALFIX_TEST_MAIN_ON(App, TestClass)                                                        \
    int main(int argc, char** argv) {                                                              \
        keepThreadsFreeOfRegexStacks();                                                            \
        QTemporaryDir home;                                                                        \
        useOwnFolders(home);                                                                       \
        App app(argc, argv);                                                                       \
        App::setApplicationName(QStringLiteral("Talfix"));                                         \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
#define TALFIX_CORE_TEST_MAIN(TestClass) TALFIX_TEST_MAIN_ON(QCoreApplication, TestClass)
