#include "XmlStream.h"

#include <libxml/SAX2.h>
#include <libxml/parser.h>

#include <cstring>

namespace {

const char* chars(const unsigned char* text) {
    return reinterpret_cast<const char*>(text);
}

// libxml2 tells some faults (a byte no encoding knows) on its own channel,
// which would print them: here each is one the parser also reports to
// noteError.
void quiet(void*, const char*, ...) {}

} // namespace

XmlStream::XmlStream(QIODevice& device, qsizetype maxTextBytes)
    : m_device(device)
    , m_maxTextBytes(maxTextBytes) {
    xmlSAXHandler handler;
    std::memset(&handler, 0, sizeof handler);
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = started;
    handler.endElementNs = ended;
    handler.characters = characters;
    handler.cdataBlock = characters;
    handler.ignorableWhitespace = characters;
    handler.serror = noteError;
    xmlSetGenericErrorFunc(nullptr, quiet);
    m_parser = xmlCreatePushParserCtxt(&handler, this, nullptr, 0, nullptr);
    if (m_parser)
        xmlCtxtUseOptions(m_parser, XML_PARSE_NONET);
    else
        m_failed = true;
}

XmlStream::~XmlStream() {
    if (m_parser) {
        xmlFreeDoc(m_parser->myDoc);
        xmlFreeParserCtxt(m_parser);
    }
}

void XmlStream::noteError(void* self, xmlErrorPtr error) {
    auto* s = static_cast<XmlStream*>(self);
    if (s->m_failed || !error || error->level < XML_ERR_FATAL)
        return; // a namespace's error, say, leaves the document readable
    s->m_failed = true;
    s->m_line = error->line;
    // What a document cut off in its middle gives.
    s->m_cutShort = error->code == XML_ERR_DOCUMENT_EMPTY ||
                    error->code == XML_ERR_TAG_NOT_FINISHED ||
                    error->code == XML_ERR_DOCUMENT_END ||
                    error->code == XML_ERR_LTSLASH_REQUIRED || error->code == XML_ERR_GT_REQUIRED;
}

void XmlStream::started(void* self, const unsigned char* name, const unsigned char*,
                        const unsigned char*, int, const unsigned char**, int attributeCount, int,
                        const unsigned char** attributes) {
    auto* s = static_cast<XmlStream*>(self);
    Node node{Kind::Start, chars(name), qsizetype(s->m_attributes.size()), 0, false, s->m_depth++};
    // Each attribute: its local name, prefix, namespace, and its value's begin and end.
    for (int i = 0; i < attributeCount; ++i) {
        const unsigned char* const* a = attributes + 5 * i;
        const qsizetype begin = s->m_bytes.size();
        s->m_bytes.append(chars(a[3]), a[4] - a[3]);
        s->m_attributes.push_back({chars(a[0]), begin, s->m_bytes.size()});
    }
    node.end = qsizetype(s->m_attributes.size());
    s->m_nodes.push_back(node);
}

void XmlStream::ended(void* self, const unsigned char* name, const unsigned char*,
                      const unsigned char*) {
    auto* s = static_cast<XmlStream*>(self);
    --s->m_depth;
    // An element with nothing in it ends with its start: one node, as <c/>.
    // (Its start is never the node at hand yet: one is always parsed ahead.)
    if (!s->m_nodes.empty() && s->m_nodes.back().kind == Kind::Start && !s->m_nodes.back().empty &&
        s->m_nodes.back().depth == s->m_depth && qsizetype(s->m_nodes.size()) - 1 > s->m_at) {
        s->m_nodes.back().empty = true;
        return;
    }
    s->m_nodes.push_back({Kind::End, chars(name), 0, 0, false, s->m_depth});
}

void XmlStream::characters(void* self, const unsigned char* text, int length) {
    auto* s = static_cast<XmlStream*>(self);
    if (s->m_failed)
        return;
    if (s->m_nodes.empty() || s->m_nodes.back().kind != Kind::Text ||
        qsizetype(s->m_nodes.size()) - 1 <= s->m_at) {
        const qsizetype begin = s->m_bytes.size();
        s->m_nodes.push_back({Kind::Text, nullptr, begin, begin, false, s->m_depth});
    }
    Node& node = s->m_nodes.back(); // its bytes are the last kept
    if (s->m_maxTextBytes >= 0 && node.end - node.begin + length > s->m_maxTextBytes) {
        s->m_failed = s->m_textTooLong = true;
        s->m_line = xmlSAX2GetLineNumber(s->m_parser);
        xmlStopParser(s->m_parser);
        return;
    }
    s->m_bytes.append(chars(text), length);
    node.end = s->m_bytes.size();
}

// Drops the nodes passed; the one at hand and the few ahead keep their bytes,
// moved to the front of buffers that keep their room.
void XmlStream::keepFromCurrent() {
    const qsizetype from = qMax<qsizetype>(m_at, 0);
    QByteArray bytes;
    std::vector<Attribute> attributes;
    m_nodes.erase(m_nodes.begin(), m_nodes.begin() + from);
    for (Node& n : m_nodes) {
        if (n.kind == Kind::Text) {
            const qsizetype begin = bytes.size();
            bytes.append(m_bytes.constData() + n.begin, n.end - n.begin);
            n.begin = begin;
            n.end = bytes.size();
        } else if (n.kind == Kind::Start) {
            const qsizetype first = qsizetype(attributes.size());
            for (qsizetype i = n.begin; i < n.end; ++i) {
                const Attribute& a = m_attributes[size_t(i)];
                const qsizetype begin = bytes.size();
                bytes.append(m_bytes.constData() + a.begin, a.end - a.begin);
                attributes.push_back({a.name, begin, bytes.size()});
            }
            n.begin = first;
            n.end = qsizetype(attributes.size());
        }
    }
    m_bytes.resize(0); // keeps its room
    m_bytes.append(bytes);
    m_attributes.assign(attributes.begin(), attributes.end());
    m_at -= from;
}

bool XmlStream::parseMore() {
    if (m_fed || m_failed)
        return false;
    keepFromCurrent();
    char piece[64 * 1024];
    const qint64 got = m_device.read(piece, sizeof piece);
    m_fed = got <= 0;
    xmlParseChunk(m_parser, piece, int(qMax<qint64>(got, 0)), m_fed ? 1 : 0);
    return true;
}

bool XmlStream::next() {
    // One node more is parsed than handed out, so that an element's end is
    // known to follow its start at once.
    while (!m_failed && qsizetype(m_nodes.size()) < m_at + 3 && parseMore()) {
    }
    if (m_failed || m_at + 1 >= qsizetype(m_nodes.size()))
        return false;
    ++m_at;
    return true;
}

const XmlStream::Node* XmlStream::current() const {
    return m_at >= 0 && m_at < qsizetype(m_nodes.size()) ? &m_nodes[size_t(m_at)] : nullptr;
}

void XmlStream::skipElement() {
    const Node* at = current();
    if (!at || at->kind != Kind::Start || at->empty)
        return;
    const int depth = at->depth;
    while (next()) {
        const Node* n = current();
        if (n->kind == Kind::End && n->depth == depth)
            return;
    }
}

bool XmlStream::isStart(QByteArrayView name) const {
    const Node* n = current();
    return n && n->kind == Kind::Start && QByteArrayView(n->name) == name;
}

bool XmlStream::isEnd(QByteArrayView name) const {
    const Node* n = current();
    return n && n->kind == Kind::End && QByteArrayView(n->name) == name;
}

bool XmlStream::isEmptyElement() const {
    const Node* n = current();
    return n && n->kind == Kind::Start && n->empty;
}

QByteArrayView XmlStream::attribute(const char* name) const {
    const Node* n = current();
    if (!n || n->kind != Kind::Start)
        return {};
    for (qsizetype i = n->begin; i < n->end; ++i) {
        const Attribute& a = m_attributes[size_t(i)];
        if (std::strcmp(a.name, name) == 0)
            return QByteArrayView(m_bytes.constData() + a.begin, a.end - a.begin);
    }
    return {};
}

QString XmlStream::text() {
    const Node* at = current();
    if (!at || at->kind != Kind::Start || at->empty)
        return {};
    const int depth = at->depth;
    QString text;
    while (next()) {
        const Node* n = current();
        if (n->kind == Kind::End && n->depth == depth)
            break;
        if (n->kind == Kind::Text)
            text += QString::fromUtf8(m_bytes.constData() + n->begin, n->end - n->begin);
    }
    return text;
}
