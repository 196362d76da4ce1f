#!/usr/bin/env bash
# Makes the test-only CA and the scripted server's certificates in this folder
# (run again only to replace them: they are committed, and the good ones last a century).
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

openssl req -x509 -newkey rsa:2048 -nodes -days 36500 -subj "/CN=Marovia test CA" \
    -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign \
    -keyout ca.key -out ca.pem 2>/dev/null

# name, subjectAltName, start, end
sign() {
    local name=$1 san=$2 start=$3 end=$4
    openssl req -newkey rsa:2048 -nodes -subj "/CN=${name}" -keyout "${name}.key" -out "$work/${name}.csr" 2>/dev/null
    mkdir -p "$work/db"; : >"$work/db/index"; echo 01 >"$work/db/serial"
    cat >"$work/ca.cnf" <<CNF
[ca]
default_ca = test
[test]
database = $work/db/index
serial = $work/db/serial
new_certs_dir = $work
default_md = sha256
policy = any
copy_extensions = none
unique_subject = no
[any]
commonName = supplied
[server]
basicConstraints = CA:FALSE
keyUsage = digitalSignature, keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = ${san}
CNF
    openssl ca -batch -config "$work/ca.cnf" -cert ca.pem -keyfile ca.key -extensions server \
        -startdate "$start" -enddate "$end" -in "$work/${name}.csr" -out "${name}.pem" -notext 2>/dev/null
}

hosts="DNS:localhost,IP:127.0.0.1,DNS:data.alexa.com,DNS:www.chinarank.org.cn,DNS:www.marovia.example"
sign server "$hosts" 20250101000000Z 21250101000000Z
sign expired "$hosts" 20000101000000Z 20010101000000Z
sign elsewhere "DNS:elsewhere.test" 20250101000000Z 21250101000000Z
rm -f ca.key

# Certificates too weak for today's TLS (their keys are not kept): a 1024-bit RSA key,
# a SHA-1 signature.
openssl req -x509 -newkey rsa:1024 -nodes -sha256 -days 36500 -subj "/CN=weak-key.test" \
    -keyout "$work/weak.key" -out weak-rsa1024.pem 2>/dev/null
openssl req -x509 -newkey rsa:2048 -nodes -sha1 -days 36500 -subj "/CN=sha1.test" \
    -keyout "$work/weak.key" -out weak-sha1.pem 2>/dev/null

# A certificate that names its host in the CN alone, with no subjectAltName; it is
# its own issuer, trusted only by the test that uses it.
openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 36500 -subj "/CN=127.0.0.1" \
    -addext basicConstraints=critical,CA:FALSE -keyout cn-only.key -out cn-only.pem 2>/dev/null
