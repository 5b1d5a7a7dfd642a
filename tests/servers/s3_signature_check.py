#!/usr/bin/env python3
"""In front of an S3 test store: checks every request's AWS Signature V4 as
AWS documents it (canonical request, string to sign, signing key) and as
strictly as Amazon does: a header named as signed must have been sent, every
x-amz-* header sent must be signed, and so must the host. Only correct
requests are passed on; the rest get the store's own refusal. Runs until it
is killed: s3_signature_check.py PORT BACKEND_PORT ACCESS_KEY SECRET."""
import calendar
import hashlib
import hmac
import http.client
import re
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import quote, urlsplit, parse_qsl

ALGORITHM = "AWS4-HMAC-SHA256"
LONGEST_SKEW_S = 15 * 60


def hmac256(key, text):
    return hmac.new(key, text.encode(), hashlib.sha256).digest()


def header_values(headers, name):
    """A header's values as the store reads them: every line of it, joined by
    commas, spaces trimmed and runs of them made one; None where it was not sent."""
    values = headers.get_all(name) if hasattr(headers, "get_all") else (
        [v for k, v in headers.items() if k.lower() == name])
    if not values:
        return None
    return ",".join(" ".join(v.split()) for v in values)


def must_be_signed(name):
    return name in ("host", "content-md5") or name.startswith("x-amz-")


def refusal(method, path, headers, body, access_key, secret, now=None):
    """None for a request the store takes, else (status, code)."""
    auth = header_values(headers, "authorization") or ""
    if not auth.startswith(ALGORITHM + " "):
        return 403, "AccessDenied"
    try:
        fields = dict(part.strip().split("=", 1) for part in auth[len(ALGORITHM) + 1:].split(","))
        key_id, date, region, service, terminal = fields["Credential"].split("/")
        signed = fields["SignedHeaders"].split(";")
        signature = fields["Signature"]
    except (KeyError, ValueError):
        return 400, "AuthorizationHeaderMalformed"
    if key_id != access_key:
        return 403, "InvalidAccessKeyId"
    if terminal != "aws4_request" or service != "s3" or signed != sorted(set(signed)) or \
            any(h != h.lower() for h in signed):
        return 400, "AuthorizationHeaderMalformed"
    sent = {k.lower() for k in headers.keys()}
    if any(must_be_signed(h) and h not in signed for h in sent) or "host" not in signed:
        return 403, "AccessDenied"  # "There were headers present in the request which were not signed"
    if any(h not in sent for h in signed):
        return 403, "SignatureDoesNotMatch"  # the store signs what it got, not what was named
    stamp = header_values(headers, "x-amz-date") or ""
    if not re.fullmatch(r"\d{8}T\d{6}Z", stamp) or stamp[:8] != date:
        return 403, "AccessDenied"
    at = calendar.timegm(time.strptime(stamp, "%Y%m%dT%H%M%SZ"))
    if abs((time.time() if now is None else now) - at) > LONGEST_SKEW_S:
        return 403, "RequestTimeTooSkewed"
    payload = header_values(headers, "x-amz-content-sha256")
    if payload is None:
        return 400, "InvalidRequest"
    if payload != "UNSIGNED-PAYLOAD" and payload != hashlib.sha256(body).hexdigest():
        return 400, "XAmzContentSHA256Mismatch"
    url = urlsplit(path)
    query = "&".join(
        f"{quote(k, safe='-_.~')}={quote(v, safe='-_.~')}"
        for k, v in sorted(parse_qsl(url.query, keep_blank_values=True)))
    canonical = "\n".join([
        method, quote(url.path, safe="/-_.~%"), query,
        "".join(f"{h}:{header_values(headers, h)}\n" for h in signed),
        ";".join(signed), payload])
    scope = f"{date}/{region}/{service}/aws4_request"
    to_sign = "\n".join([ALGORITHM, stamp, scope,
                         hashlib.sha256(canonical.encode()).hexdigest()])
    key = hmac256(("AWS4" + secret).encode(), date)
    for part in (region, service, "aws4_request"):
        key = hmac256(key, part)
    good = hmac.new(key, to_sign.encode(), hashlib.sha256).hexdigest()
    return None if hmac.compare_digest(good, signature) else (403, "SignatureDoesNotMatch")


class Check(BaseHTTPRequestHandler):
    # HTTP/1.1, as a store speaks it: "Expect: 100-continue" is answered.
    protocol_version = "HTTP/1.1"
    backend_port = access_key = secret = None

    def relay(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        refused = refusal(self.command, self.path, self.headers, body, self.access_key,
                          self.secret)
        if refused:
            status, code = refused
            answer = f"<?xml version=\"1.0\"?><Error><Code>{code}</Code></Error>".encode()
            self.send_response(status)
            self.send_header("Content-Length", str(len(answer)))
            self.end_headers()
            self.wfile.write(answer)
            return
        backend = http.client.HTTPConnection("127.0.0.1", self.backend_port)
        # The store behind knows none of the test's keys: checked here, it gets the request
        # unsigned, without what concerned this hop only.
        headers = {k: v for k, v in self.headers.items()
                   if k.lower() not in ("authorization", "expect", "connection")}
        backend.request(self.command, self.path, body, headers)
        reply = backend.getresponse()
        data = reply.read()
        self.send_response(reply.status)
        for name, value in reply.getheaders():
            if name.lower() not in ("content-length", "transfer-encoding", "connection"):
                self.send_header(name, value)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    do_PUT = do_GET = do_DELETE = do_HEAD = relay

    def log_message(self, *args):
        pass


if __name__ == "__main__":
    port = int(sys.argv[1])
    Check.backend_port, Check.access_key, Check.secret = int(sys.argv[2]), sys.argv[3], sys.argv[4]
    ThreadingHTTPServer(("127.0.0.1", port), Check).serve_forever()
