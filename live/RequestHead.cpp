#include "RequestHead.h"

#include <cctype>
#include <cstring>

namespace {

bool isToken(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

bool isDigits(QByteArrayView v) {
    if (v.isEmpty())
        return false;
    for (char c : v)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// A host as a URL names it: a name or IPv4 address, or an IPv6 address in
// brackets, then an optional port.
bool isHost(QByteArrayView v) {
    qsizetype end = 0;
    if (v.startsWith('[')) {
        end = v.indexOf(']');
        if (end < 2)
            return false;
        for (char c : v.sliced(1, end - 1))
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.')
                return false;
        ++end;
    } else {
        while (end < v.size() && v[end] != ':') {
            const char c = v[end++];
            if (!std::isalnum(static_cast<unsigned char>(c)) && !std::strchr("-._~!$&'()*+,;=%", c))
                return false;
        }
        if (end == 0)
            return false;
    }
    if (end == v.size())
        return true;
    return v[end] == ':' && (end + 1 == v.size() || isDigits(v.sliced(end + 1)));
}

QByteArrayView trimmed(QByteArrayView v) {
    while (!v.isEmpty() && (v.front() == ' ' || v.front() == '\t'))
        v = v.sliced(1);
    while (!v.isEmpty() && (v.back() == ' ' || v.back() == '\t'))
        v.chop(1);
    return v;
}

bool sameName(QByteArrayView a, const char* b) {
    return a.size() == qsizetype(std::strlen(b)) && qstrnicmp(a.data(), b, a.size()) == 0;
}

// The library takes a query's parameters apart into the connection's memory,
// and stops answering once that is full: more are refused before.
constexpr int kMostParameters = 100;

bool tooManyParameters(QByteArrayView target) {
    const qsizetype query = target.indexOf('?');
    return query >= 0 && target.sliced(query).count('&') >= kMostParameters;
}

// "METHOD target HTTP/d.d"; the method and the version are the library's to
// judge, the target has no NUL, not even written as %00.
bool isRequestLine(QByteArrayView line, bool& http11) {
    const qsizetype first = line.indexOf(' ');
    const qsizetype last = line.lastIndexOf(' ');
    if (first <= 0 || last <= first + 1)
        return false;
    for (char c : line.first(first))
        if (!isToken(c))
            return false;
    const QByteArrayView target = line.sliced(first + 1, last - first - 1);
    if (target.contains(' ') || target.indexOf("%00") >= 0)
        return false;
    const QByteArrayView version = line.sliced(last + 1);
    if (version.size() != 8 || !version.startsWith("HTTP/") || version[6] != '.' ||
        !isDigits(version.sliced(5, 1)) || !isDigits(version.sliced(7, 1)))
        return false;
    http11 = version == "HTTP/1.1";
    return true;
}

// One head from `at`, its lines ending in LF or CRLF. 0: sound, and `at`
// moved behind it; -1: not complete yet; else the status to refuse it with.
int checkHead(QByteArrayView bytes, qsizetype& at) {
    qsizetype pos = at;
    bool sawRequestLine = false, http11 = false, body = false;
    int hosts = 0, lengths = 0;
    bool hostSound = true;
    for (;;) {
        const qsizetype lf = bytes.indexOf('\n', pos);
        if (lf < 0) {
            // Whatever is there must already be sound to be worth waiting for.
            for (char c : bytes.sliced(pos))
                if (c == '\0')
                    return 400;
            return -1;
        }
        QByteArrayView line = bytes.sliced(pos, lf - pos);
        pos = lf + 1;
        if (line.endsWith('\r'))
            line.chop(1);
        for (unsigned char c : line)
            if ((c < ' ' && c != '\t') || c == 0x7f)
                return 400; // a bare CR, a NUL, any other control
        if (!sawRequestLine) {
            if (line.isEmpty())
                continue; // blank lines before a request are allowed
            if (!isRequestLine(line, http11))
                return 400;
            if (tooManyParameters(line))
                return 414;
            sawRequestLine = true;
            continue;
        }
        if (line.isEmpty())
            break;
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return 400; // a folded line, no name, no colon
        const QByteArrayView name = line.first(colon);
        for (char c : name)
            if (!isToken(c))
                return 400; // a blank before the colon among them
        const QByteArrayView value = trimmed(line.sliced(colon + 1));
        if (sameName(name, "Content-Length")) {
            ++lengths;
            if (!isDigits(value))
                return 400;
            for (char c : value)
                body = body || c != '0';
        } else if (sameName(name, "Transfer-Encoding")) {
            body = true;
        } else if (sameName(name, "Host")) {
            ++hosts;
            hostSound = hostSound && isHost(value);
        }
    }
    if (lengths > 1 || hosts > 1 || !hostSound || (http11 && hosts == 0))
        return 400;
    if (body)
        return 413; // a read-only server takes none, nor reads past one
    at = pos;
    return 0;
}

} // namespace

HeadCheck checkHeads(QByteArrayView bytes) {
    HeadCheck check;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const int status = checkHead(bytes, at);
        if (status < 0) {
            check.incomplete = true;
            break;
        }
        if (status > 0) {
            check.refusal = status;
            break;
        }
        ++check.heads;
    }
    return check;
}
