/*
 * Compares the process's limit on open files with the number open now, so that a file operation
 * can be refused before it starts. Only Linux is counted; elsewhere the whole limit is taken as
 * free.
 */
#include "Descriptors.h"

#include "AppError.h"

#include <climits>
#ifdef Q_OS_UNIX
#include <dirent.h>
#include <sys/resource.h>
#endif

int descriptorLimit() {
#ifdef Q_OS_UNIX
    rlimit limit{};
    // An unlimited or very large value does not fit an int and becomes INT_MAX.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < rlim_t(INT_MAX))
        return int(limit.rlim_cur);
#endif
    return INT_MAX;
}

int freeDescriptors() {
#ifdef Q_OS_LINUX
    DIR* folder = opendir("/proc/self/fd");
    if (!folder)
        return descriptorLimit(); // no way to count: assume the best, as before
    // Starting at -1 cancels the descriptor opendir() itself holds; "." and ".." are skipped
    // below.
    int open = -1;                // the folder's own
    while (const dirent* entry = readdir(folder))
        open += entry->d_name[0] != '.';
    closedir(folder);
    return descriptorLimit() - open;
#else
    return descriptorLimit();
#endif
}

void requireFreeDescriptors() {
    if (freeDescriptors() < kDescriptorsForAFile)
        throw AppError(QStringLiteral(
            "Das Programm hat zu viele Dateien und Verbindungen offen; die Datei kann jetzt nicht "
            "geöffnet oder gespeichert werden. Bitte in den Einstellungen die Live-Ergebnisse "
            "ausschalten (Port 0) und es noch einmal versuchen."));
}
