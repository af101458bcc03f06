#!/usr/bin/python3
"""A loopback SMTP server for the e-mail tests, on aiosmtpd (Debian's python3-aiosmtpd).

Listens on 127.0.0.1 on a port of the system's choice and prints "PORT <n>" once it accepts
connections. Each accepted message becomes one JSON file in the inbox folder, written whole
before the server answers the end of data, so a client that got its "250" finds the file:

  mail_from, rcpt_tos       the envelope
  authenticated_as          the login that AUTH accepted, or null
  tls                       whether the session was encrypted (STARTTLS or implicit TLS)
  raw                       the message as received, Base64
  header_names, date (ISO 8601 with its offset), subject, from, to, body,
  attachments (filename, content_type, data in Base64)
  defects                   what Python's own MIME parser found wrong, for every part

Options: --user/--password demand AUTH with those credentials (refused otherwise, "535");
--starttls CERT KEY offers and requires STARTTLS; --implicit-tls CERT KEY speaks TLS from the
first byte. A recipient whose local part is "inconnu" is refused with "550". The server exits
when its standard input closes, so it never outlives the test that started it.
"""

import argparse
import asyncio
import base64
import email
import email.policy
import email.utils
import json
import logging
import os
import ssl
import sys
import threading
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def b64(data):
    return base64.b64encode(data).decode('ascii')


def summary(envelope, session, server):
    message = email.message_from_bytes(envelope.content, policy=email.policy.default)
    defects = []
    for part in message.walk():
        defects.extend(type(defect).__name__ for defect in part.defects)
    body = message.get_body(preferencelist=('plain',))
    login = session.auth_data
    transport_ssl = server.transport.get_extra_info('ssl_object') if server.transport else None
    return {
        'mail_from': envelope.mail_from,
        'rcpt_tos': list(envelope.rcpt_tos),
        'authenticated_as': login.decode('utf-8') if isinstance(login, bytes) else login,
        'tls': session.ssl is not None or transport_ssl is not None,
        'raw': b64(envelope.content),
        'header_names': list(message.keys()),
        'date': email.utils.parsedate_to_datetime(str(message['date'])).isoformat() if message['date'] else None,
        'subject': str(message['subject']),
        'from': str(message['from']),
        'to': str(message['to']),
        'body': body.get_content() if body is not None else None,
        'attachments': [
            {
                'filename': part.get_filename(),
                'content_type': part.get_content_type(),
                'data': b64(part.get_payload(decode=True) or b''),
            }
            for part in message.iter_attachments()
        ],
        'defects': defects,
    }


class Inbox:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.split('@')[0] == 'inconnu':
            return '550 5.1.1 Destinataire inconnu'
        envelope.rcpt_tos.append(address)
        return '250 OK'

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        path = os.path.join(self.folder, 'message-%03d.json' % self.count)
        with open(path + '.tmp', 'w', encoding='utf-8') as out:
            json.dump(summary(envelope, session, server), out, ensure_ascii=False)
        os.replace(path + '.tmp', path)
        return '250 Message accepted'


def authenticator_for(user, password):
    def authenticate(server, session, envelope, mechanism, auth_data):
        accepted = (isinstance(auth_data, LoginPassword)
                    and auth_data.login == user.encode('utf-8')
                    and auth_data.password == password.encode('utf-8'))
        return AuthResult(success=accepted, handled=False, auth_data=auth_data.login if accepted else None)
    return authenticate


def tls_context(certificate, key):
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(certificate, key)
    return context


async def serve(arguments):
    handler = Inbox(arguments.inbox)
    starttls = tls_context(*arguments.starttls) if arguments.starttls else None
    implicit = tls_context(*arguments.implicit_tls) if arguments.implicit_tls else None
    with_auth = arguments.user is not None

    def protocol():
        return SMTP(handler,
                    hostname='loopback.test',
                    tls_context=starttls,
                    require_starttls=starttls is not None,
                    authenticator=authenticator_for(arguments.user, arguments.password) if with_auth else None,
                    auth_required=with_auth,
                    auth_require_tls=False)

    loop = asyncio.get_running_loop()
    server = await loop.create_server(protocol, host='127.0.0.1', port=0, ssl=implicit)
    print('PORT %d' % server.sockets[0].getsockname()[1], flush=True)
    await asyncio.Event().wait()


def exit_when_stdin_closes():
    sys.stdin.read()
    os._exit(0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--inbox', required=True)
    parser.add_argument('--user')
    parser.add_argument('--password', default='')
    parser.add_argument('--starttls', nargs=2, metavar=('CERT', 'KEY'))
    parser.add_argument('--implicit-tls', nargs=2, metavar=('CERT', 'KEY'))
    arguments = parser.parse_args()
    # AUTH without TLS is what the plain tests want: keep stderr for real failures.
    warnings.simplefilter('ignore')
    logging.getLogger('mail.log').setLevel(logging.ERROR)
    threading.Thread(target=exit_when_stdin_closes, daemon=True).start()
    asyncio.run(serve(arguments))


if __name__ == '__main__':
    main()
