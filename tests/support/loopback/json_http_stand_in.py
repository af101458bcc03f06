"""What the loopback HTTP stand-ins share: a handler that answers JSON, and the serving loop.

A stand-in listens on 127.0.0.1 on a free port, prints "PORT <n>" once it listens, then reads one
JSON command per line on stdin and prints one JSON reply per line, until stdin closes. A command
that fails is answered {"error": ...}; the server keeps running.
"""

import json
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer


class JsonHandler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def answer(self, status, body, content_type="application/json", cut_after=-1):
        """Sends the answer; with `cut_after` >= 0 only that many bytes of the body (its whole
        length announced), then the connection closes: a cut transfer."""
        data = body if isinstance(body, bytes) else json.dumps(body).encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(data if cut_after < 0 else data[:cut_after])
        if cut_after >= 0:
            self.wfile.flush()
            self.close_connection = True


def serve(handler, run_command, tls_context=None):
    """Serves `handler` (HTTPS with `tls_context`) and answers the commands of stdin with `run_command`."""
    server = ThreadingHTTPServer(("127.0.0.1", 0), handler)
    server.daemon_threads = True
    if tls_context is not None:
        server.socket = tls_context.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print("PORT %d" % server.server_address[1], flush=True)
    for line in sys.stdin:
        if not line.strip():
            continue
        try:
            reply = run_command(json.loads(line))
        except Exception as failure:  # a bad command must not stop the server
            reply = {"error": str(failure)}
        print(json.dumps(reply), flush=True)
    server.shutdown()
