#include "XmlStream.h"

#include <libxml/xmlreader.h>

namespace {

int readFromDevice(void* device, char* buffer, int length) {
    const qint64 got = static_cast<QIODevice*>(device)->read(buffer, length);
    return got < 0 ? -1 : int(got);
}

QByteArrayView view(const xmlChar* text) {
    return text ? QByteArrayView(reinterpret_cast<const char*>(text)) : QByteArrayView();
}

} // namespace

XmlStream::XmlStream(QIODevice& device)
    : m_reader(xmlReaderForIO(readFromDevice, nullptr, &device, nullptr, nullptr,
                              XML_PARSE_NONET | XML_PARSE_COMPACT)) {
    if (m_reader)
        xmlTextReaderSetStructuredErrorHandler(m_reader, noteError, this);
    else
        m_failed = true;
}

XmlStream::~XmlStream() {
    if (m_reader)
        xmlFreeTextReader(m_reader);
}

void XmlStream::noteError(void* self, xmlErrorPtr error) {
    auto* s = static_cast<XmlStream*>(self);
    if (s->m_failed || !error || error->level < XML_ERR_FATAL)
        return;
    s->m_failed = true;
    s->m_line = error->line;
    // What a document cut off in its middle gives.
    s->m_cutShort = error->code == XML_ERR_DOCUMENT_EMPTY ||
                    error->code == XML_ERR_TAG_NOT_FINISHED ||
                    error->code == XML_ERR_DOCUMENT_END ||
                    error->code == XML_ERR_LTSLASH_REQUIRED || error->code == XML_ERR_GT_REQUIRED;
}

void XmlStream::takeNode() {
    m_type = xmlTextReaderNodeType(m_reader);
    m_name = view(xmlTextReaderConstLocalName(m_reader));
}

bool XmlStream::next() {
    if (m_failed)
        return false;
    const int result = m_ahead ? 1 : xmlTextReaderRead(m_reader);
    m_ahead = false;
    if (result < 0 && !m_failed) {
        m_failed = true;
        m_line = xmlTextReaderGetParserLineNumber(m_reader);
    }
    if (result != 1 || m_failed)
        return false;
    takeNode();
    return true;
}

void XmlStream::skipElement() {
    if (m_failed || m_type != XML_READER_TYPE_ELEMENT)
        return;
    const int result = xmlTextReaderNext(m_reader);
    if (result < 0 && !m_failed) {
        m_failed = true;
        m_line = xmlTextReaderGetParserLineNumber(m_reader);
    }
    m_ahead = result == 1;
    m_type = 0; // nothing at hand until next()
}

bool XmlStream::isStart(QByteArrayView name) const {
    return m_type == XML_READER_TYPE_ELEMENT && m_name == name;
}

bool XmlStream::isEnd(QByteArrayView name) const {
    return m_type == XML_READER_TYPE_END_ELEMENT && m_name == name;
}

bool XmlStream::isEmptyElement() const {
    return xmlTextReaderIsEmptyElement(m_reader) == 1;
}

QByteArrayView XmlStream::attribute(const char* name) {
    if (xmlTextReaderMoveToAttribute(m_reader, reinterpret_cast<const xmlChar*>(name)) != 1)
        return {};
    const QByteArrayView value = view(xmlTextReaderConstValue(m_reader));
    xmlTextReaderMoveToElement(m_reader);
    return value;
}

QString XmlStream::text() {
    if (m_type != XML_READER_TYPE_ELEMENT || isEmptyElement())
        return {};
    const int depth = xmlTextReaderDepth(m_reader);
    QString text;
    while (next() &&
           !(m_type == XML_READER_TYPE_END_ELEMENT && xmlTextReaderDepth(m_reader) == depth)) {
        if (m_type == XML_READER_TYPE_TEXT || m_type == XML_READER_TYPE_CDATA ||
            m_type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE ||
            m_type == XML_READER_TYPE_WHITESPACE)
            text += QString::fromUtf8(view(xmlTextReaderConstValue(m_reader)));
    }
    return text;
}
