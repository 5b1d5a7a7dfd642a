#pragma once

#include <QStringList>

// The program's help: every request of the help button and F1 ends in this
// viewer, which shows the help file (the manual's pages with contents and
// index, in one resource file next to the program) in a help window. When
// the help system cannot be set up, a warning shows once at start and help
// requests do nothing.
class HelpViewer {
public:
    QString viewerName() const { return QStringLiteral("HtmlHelp"); }
    int understandsKeyword(const QString&) const { return 1; }
    QStringList helpStrings(const QString& keyword) const {
        return {viewerName() + QStringLiteral(": ") + keyword};
    }
    bool canShowTableOfContents() const { return true; }
    void showTableOfContents();
    void showHelp(const QString& keyword);
    void notifyId(int number) { m_viewerNumber = number; }
    void softShutDown();
    void shutDown();
    bool understandsTopic(const QString&) const { return true; }
    void displayTopic(const QString& topic);
    bool understandsContext(int, const QString&) const { return true; }
    void displayHelpByContext(int context, const QString& fileName);
    bool callWinHelp(quintptr, const QString&, unsigned, qintptr) const { return false; }

    // The help file that a request shows: the name given, else the
    // program's; nothing when no such file exists.
    QString resolveHelpFile(const QString& given) const;
    // What a topic request hands on: the help file, " ::/" and the topic.
    static QString topicRequest(const QString& helpFile, const QString& topic);

private:
    int m_viewerNumber = 0;
};

// Sets the help system up for `helpFile`; false, after a warning that says
// what is wrong with the help file, when it cannot be.
bool startHelp(const QString& helpFile);
bool helpAvailable();
// The viewer while help is available, else nullptr.
HelpViewer* helpViewer();
// F1: the manual's contents, where a help file is there.
void showHelpContents();
// Closes every help window; done when the program ends.
void endHelp();

void setApplicationHelpFile(const QString& path);
// The program's help file: in share/talfix beside the program's bin folder
// when installed, next to the program in a build tree.
QString helpFilePath();
