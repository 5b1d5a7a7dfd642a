#!/usr/bin/env python3
"""The S3 test store's signature check against botocore, Amazon's own signer:
what botocore signs passes, and what Amazon refuses is refused."""
import email.message
import os
import sys
import time
import unittest

import botocore.auth
from botocore.awsrequest import AWSRequest
from botocore.credentials import Credentials

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from s3_signature_check import refusal  # noqa: E402

KEY, SECRET = "TALFIXKEY", "talfix-geheim"
BODY = b'{"title": "Kistenrennen"}'


def signed(headers=None, secret=SECRET, sign_all=False):
    """A PUT as botocore signs it; sign_all signs even what botocore leaves out (Expect)."""
    request = AWSRequest("PUT", "http://127.0.0.1:9000/talfix/rennen/results.json",
                         data=BODY, headers=dict(headers or {}))
    kept = botocore.auth.SIGNED_HEADERS_BLACKLIST
    if sign_all:
        botocore.auth.SIGNED_HEADERS_BLACKLIST = []
    try:
        botocore.auth.S3SigV4Auth(Credentials(KEY, secret), "s3", "eu-central-1").add_auth(request)
    finally:
        botocore.auth.SIGNED_HEADERS_BLACKLIST = kept
    return dict(request.headers.items())


def checked(headers, body=BODY, now=None):
    message = email.message.Message()
    message["Host"] = "127.0.0.1:9000"  # botocore signs it from the address; it goes with the request
    for name, value in headers.items():
        message[name] = value
    return refusal("PUT", "/talfix/rennen/results.json", message, body, KEY, SECRET, now)


def without(headers, name):
    return {k: v for k, v in headers.items() if k.lower() != name}


def plus(headers, name, value):
    return {**headers, name: value}


TYPED = {"Content-Type": "application/json", "Cache-Control": "no-cache, max-age=3"}


class SignatureCheck(unittest.TestCase):
    def test_requests(self):
        cases = [
            ("signed by botocore", lambda: signed(TYPED), None),
            ("spaces in a value, made one", lambda: signed({"Content-Type": "text/html;  x=1"}),
             None),
            # libcurl signing "Expect:", which it does not send
            ("a signed header not sent",
             lambda: without(signed({**TYPED, "Expect": ""}, sign_all=True), "expect"),
             (403, "SignatureDoesNotMatch")),
            ("a signed header left out", lambda: without(signed(TYPED), "cache-control"),
             (403, "SignatureDoesNotMatch")),
            ("an x-amz header not signed", lambda: plus(signed(TYPED), "x-amz-acl", "private"),
             (403, "AccessDenied")),
            ("a header changed after signing",
             lambda: plus(signed(TYPED), "Content-Type", "text/plain"),
             (403, "SignatureDoesNotMatch")),
            ("an unsigned header AWS does not ask to sign",
             lambda: plus(signed(TYPED), "Expect", "100-continue"), None),
            ("the wrong secret", lambda: signed(TYPED, secret="falsch"),
             (403, "SignatureDoesNotMatch")),
            ("no signature", lambda: without(signed(TYPED), "authorization"),
             (403, "AccessDenied")),
        ]
        for name, request, expected in cases:
            with self.subTest(name):
                self.assertEqual(checked(request()), expected)

    def test_the_body_and_the_clock(self):
        headers = signed(TYPED)
        self.assertEqual(checked(headers, body=BODY + b" "), (400, "XAmzContentSHA256Mismatch"))
        self.assertEqual(checked(headers, now=time.time() + 16 * 60),
                         (403, "RequestTimeTooSkewed"))
        self.assertIsNone(checked(headers, now=time.time() + 14 * 60))
        other = headers["Authorization"].replace(KEY, "NIEMAND")
        self.assertEqual(checked(plus(headers, "Authorization", other)),
                         (403, "InvalidAccessKeyId"))


if __name__ == "__main__":
    unittest.main()
