#!/usr/bin/env python3
"""An FTP server with explicit TLS for the publishing tests: one user, one
folder, on a loopback port; runs until it is killed."""
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import TLS_FTPHandler
from pyftpdlib.servers import FTPServer

folder, port, user, password, cert, key = sys.argv[1:7]
authorizer = DummyAuthorizer()
authorizer.add_user(user, password, folder, perm="elradfmw")
handler = TLS_FTPHandler
handler.certfile = cert
handler.keyfile = key
handler.tls_control_required = True
handler.tls_data_required = True
handler.authorizer = authorizer
handler.passive_ports = None
server = FTPServer(("127.0.0.1", int(port)), handler)
server.serve_forever()
