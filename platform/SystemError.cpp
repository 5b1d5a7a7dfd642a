/*
 * Turns an errno value into a German phrase for the user. It does not read errno itself, so the
 * caller must pass the value before another call can overwrite it. Codes that need no distinction
 * for the user share one text, and unlisted ones show their number.
 */
#include "SystemError.h"

#include <cerrno>

QString systemErrorText(int error) {
    switch (error) {
    case ENOSPC:
        return QStringLiteral("Der Datenträger ist voll");
#ifdef EDQUOT
    // Not every platform defines this code. The disk may still have room here; it is the user's
    // share that is used up.
    case EDQUOT:
        return QStringLiteral(
            "Der Datenträger ist voll (das Kontingent des Benutzers ist erschöpft)");
#endif
    case EFBIG:
        return QStringLiteral("Die Datei ist zu groß");
    case EACCES:
    case EPERM:
        return QStringLiteral("Zugriff verweigert");
    case ENOENT:
        return QStringLiteral("Datei oder Ordner nicht gefunden");
    case ENOTDIR:
        return QStringLiteral("Ein Teil des Pfads ist kein Ordner");
    case EISDIR:
        return QStringLiteral("Das ist ein Ordner");
    case EEXIST:
        return QStringLiteral("Die Datei ist schon vorhanden");
    case EROFS:
        return QStringLiteral("Der Datenträger ist schreibgeschützt");
    case EIO:
        return QStringLiteral("Ein-/Ausgabefehler");
    // EMFILE is the limit of this process, ENFILE that of the whole system.
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Zu viele offene Dateien");
    case ENOMEM:
        return QStringLiteral("Nicht genügend Arbeitsspeicher");
    case ENAMETOOLONG:
        return QStringLiteral("Der Dateiname ist zu lang");
    case EBUSY:
        return QStringLiteral("Das Gerät oder die Datei ist belegt");
    case ENODEV:
    case ENXIO:
        return QStringLiteral("Das Gerät ist nicht vorhanden");
    // Comes from an ioctl the device does not support; ModemLines classes it as Unsupported, not
    // as a port that is gone.
    case ENOTTY:
        return QStringLiteral("Das Gerät ist keine serielle Schnittstelle");
    // ModemLines also passes this itself when it holds no handle.
    case EBADF:
        return QStringLiteral("Die Datei oder das Gerät ist nicht geöffnet");
    case EINVAL:
        return QStringLiteral("Ungültiger Parameter");
    case EADDRINUSE:
        return QStringLiteral("Der Port wird schon verwendet");
    case EADDRNOTAVAIL:
        return QStringLiteral("Die Adresse ist auf diesem Rechner nicht verfügbar");
    case EAFNOSUPPORT:
        return QStringLiteral("Die Adressfamilie wird nicht unterstützt");
    case ECONNREFUSED:
        return QStringLiteral("Die Verbindung wurde abgelehnt");
    case ETIMEDOUT:
        return QStringLiteral("Zeitüberschreitung der Verbindung");
    case ENETUNREACH:
    case EHOSTUNREACH:
        return QStringLiteral("Das Netzwerk ist nicht erreichbar");
    default:
        // EPIPE, for example, 32 on Linux, gives "Systemfehler 32".
        return QStringLiteral("Systemfehler %1").arg(error);
    }
}
