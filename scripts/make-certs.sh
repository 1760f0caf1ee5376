#!/bin/bash
# Writes throw-away TLS material for trying the client against the simulated server
# and for the tests, with the openssl command:
#   ca.pem/ca.key                 a private CA (give ca.pem to the client)
#   server.pem/server.key         signed by it, for localhost and 127.0.0.1
#   other-ca.pem/other-ca.key     an unrelated CA (a client trusting only it refuses the server)
#   wronghost.pem/wronghost.key   signed by ca.pem, but for the host "wrong.invalid"
# Keys are RSA, PEM, without pass phrase. Nothing here is a secret worth keeping.
set -euo pipefail
if [ $# -ne 1 ]; then
    echo "usage: $0 <output folder>" >&2
    exit 2
fi
OUT=$1
DAYS=${CERT_DAYS:-30}
mkdir -p "$OUT"
cd "$OUT"
umask 077

ca() { # <name> <common name>
    openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days "$DAYS" \
        -keyout "$1.key" -out "$1.pem" -subj "/O=Tessavane demo/CN=$2" \
        -addext "basicConstraints=critical,CA:TRUE" \
        -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
}

leaf() { # <name> <common name> <subjectAltName>
    openssl req -new -newkey rsa:2048 -nodes -sha256 \
        -keyout "$1.key" -out "$1.csr" -subj "/O=Tessavane demo/CN=$2" 2>/dev/null
    printf '%s\n' "basicConstraints=CA:FALSE" \
        "keyUsage=critical,digitalSignature,keyEncipherment" \
        "extendedKeyUsage=serverAuth" "subjectAltName=$3" >"$1.ext"
    openssl x509 -req -sha256 -days "$DAYS" -in "$1.csr" -CA ca.pem -CAkey ca.key \
        -set_serial "0x$(openssl rand -hex 8)" -extfile "$1.ext" -out "$1.pem" 2>/dev/null
    rm -f "$1.csr" "$1.ext"
}

ca ca "Tessavane demo CA"
ca other-ca "Unrelated demo CA"
leaf server localhost "DNS:localhost,IP:127.0.0.1"
leaf wronghost wrong.invalid "DNS:wrong.invalid"
chmod 644 ./*.pem
echo "certificates written to $OUT (client trusts ca.pem)"
