#!/usr/bin/env python3
"""In front of an S3 test server that does not check AWS Signature V4: checks
every request's signature as AWS documents it (canonical request, string to
sign, signing key) and passes only the correct ones on; the rest get the
store's own refusal. Runs until it is killed."""
import hashlib
import hmac
import http.client
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import quote, urlsplit, parse_qsl

port, backend_port, access_key, secret = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]


def hmac256(key, text):
    return hmac.new(key, text.encode(), hashlib.sha256).digest()


def expected_signature(method, path, headers, body):
    auth = headers.get("Authorization", "")
    if not auth.startswith("AWS4-HMAC-SHA256 "):
        return None, "AccessDenied"
    fields = dict(part.strip().split("=", 1) for part in auth[len("AWS4-HMAC-SHA256 "):].split(","))
    key_id, date, region, service, _ = fields["Credential"].split("/")
    if key_id != access_key:
        return None, "InvalidAccessKeyId"
    signed = fields["SignedHeaders"].split(";")
    url = urlsplit(path)
    query = "&".join(
        f"{quote(k, safe='-_.~')}={quote(v, safe='-_.~')}"
        for k, v in sorted(parse_qsl(url.query, keep_blank_values=True)))
    payload = headers.get("x-amz-content-sha256", "")
    if payload != "UNSIGNED-PAYLOAD" and payload != hashlib.sha256(body).hexdigest():
        return None, "XAmzContentSHA256Mismatch"
    canonical = "\n".join([
        method, quote(url.path, safe="/-_.~%"), query,
        "".join(f"{h}:{' '.join(headers.get(h, '').split())}\n" for h in signed),
        ";".join(signed), payload])
    scope = f"{date}/{region}/{service}/aws4_request"
    to_sign = "\n".join(["AWS4-HMAC-SHA256", headers.get("x-amz-date", ""), scope,
                         hashlib.sha256(canonical.encode()).hexdigest()])
    key = hmac256(("AWS4" + secret).encode(), date)
    for part in (region, service, "aws4_request"):
        key = hmac256(key, part)
    good = hmac.new(key, to_sign.encode(), hashlib.sha256).hexdigest()
    return (None, "SignatureDoesNotMatch") if good != fields["Signature"] else (good, None)


class Check(BaseHTTPRequestHandler):
    def relay(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        _, refusal = expected_signature(self.command, self.path, self.headers, body)
        if refusal:
            answer = f"<?xml version=\"1.0\"?><Error><Code>{refusal}</Code></Error>".encode()
            self.send_response(403)
            self.send_header("Content-Length", str(len(answer)))
            self.end_headers()
            self.wfile.write(answer)
            return
        backend = http.client.HTTPConnection("127.0.0.1", backend_port)
        # The store behind knows none of the test's keys: checked here, it gets the request unsigned.
        headers = {k: v for k, v in self.headers.items() if k.lower() != "authorization"}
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


ThreadingHTTPServer(("127.0.0.1", int(port)), Check).serve_forever()
