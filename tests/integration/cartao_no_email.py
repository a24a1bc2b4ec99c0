#!/usr/bin/python3
"""The card shown inside the mail: lumiral-cli send to aiosmtpd on 127.0.0.1, the message read back.

    cartao_no_email.py LUMIRAL-CLI ASSETS-DIR OUTPUT-DIR

- Python's email package and Perl's MIME::Parser (libmime-tools-perl), two parsers of their own,
  see the same tree: multipart/mixed [ multipart/alternative [ text/plain, multipart/related
  [ text/html, image/jpeg with a Content-ID ] ], cartao.htm as text/html in windows-1252 ], with the
  same bytes in every leaf;
- the attachment is byte for byte the page the program wrote, the inline picture the chosen file;
- the HTML names the picture by that Content-ID and fetches nothing outside the mail;
- with the largest shipped picture the whole message stays under 1 MB;
- the HTML, its cid: turned into the picture's file, rendered by headless Chromium at a desktop
  width and at a phone's, shows the picture's pixels and the text in the card's colour, never
  wider than the screen. The screenshots stay in OUTPUT-DIR.
"""
import email
import email.policy
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile

from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pagina_navegador  # noqa: E402  (its screenshot())
from smtp_fixture import Servidor, check, resultado  # noqa: E402

CLI, ASSETS, OUTPUT = sys.argv[1], sys.argv[2], sys.argv[3]


def python_tree(part, depth=0):
    """One line per part: depth, type, Content-ID, file name, and the SHA-256 of a leaf's bytes
    (a text's with its line ends as LF)."""
    cid = (part.get("Content-ID") or "").strip()
    line = "%d %s %s %s" % (depth, part.get_content_type(), cid, part.get_filename() or "")
    if part.is_multipart():
        return [line] + [x for p in part.iter_parts() for x in python_tree(p, depth + 1)]
    data = part.get_payload(decode=True)
    if part.get_content_maintype() == "text":
        data = data.replace(b"\r\n", b"\n")   # a text's line ends are the reader's own
    return [line + " " + hashlib.sha256(data).hexdigest()]


PERL = r'''
use strict; use warnings; use MIME::Parser; use Digest::SHA qw(sha256_hex);
my $parser = MIME::Parser->new; $parser->output_to_core(1); $parser->decode_bodies(1);
my $entity = $parser->parse_open($ARGV[0]);
sub walk { my ($e, $d) = @_; my $h = $e->head;
  my $cid = $h->get('Content-ID') // ''; $cid =~ s/^\s+|\s+$//g;
  my $name = $h->recommended_filename // '';
  my $line = sprintf("%d %s %s %s", $d, lc($e->effective_type), $cid, $name);
  if ($e->parts) { print "$line\n"; walk($_, $d + 1) for $e->parts; }
  else { my $data = $e->bodyhandle->as_string; $data =~ s/\r\n/\n/g if $e->effective_type =~ m{^text/}i;
         print "$line ", sha256_hex($data), "\n"; } }
walk($entity, 0);
'''


def perl_tree(path):
    r = subprocess.run(["perl", "-e", PERL, path], capture_output=True, text=True, timeout=60)
    check(r.returncode == 0, "MIME::Parser failed: " + r.stderr[-2000:])
    return r.stdout.splitlines()


def non_background_box(shot, background, top=0):
    """The box of the pixels that differ from the background, from row 'top' down."""
    w, h = shot.size
    px = shot.load()
    xs, ys = [], []
    for y in range(top, h):
        for x in range(w):
            if pagina_navegador.diff(px[x, y], background) > 24:
                xs.append(x)
                ys.append(y)
    return (min(xs), min(ys), max(xs) + 1, max(ys) + 1) if xs else None


def render(html, imagem, name, width, work):
    pagina_navegador.WIDTH, pagina_navegador.HEIGHT = width, 900
    page = os.path.join(work, name + ".html")
    with open(page, "w", encoding="utf-8") as f:
        f.write(html)
    return pagina_navegador.screenshot(page, os.path.join(OUTPUT, name + ".png"), work)


def main():
    os.makedirs(OUTPUT, exist_ok=True)
    work = tempfile.mkdtemp(prefix="lumiral-email-")
    try:
        pasta = os.path.join(work, "programa")
        os.makedirs(os.path.join(pasta, "netimg"))
        shutil.copytree(os.path.join(ASSETS, "netmidi"), os.path.join(pasta, "netmidi"))
        # The largest shipped picture, alone in the folder: position 0.
        fotos = [f for f in os.listdir(os.path.join(ASSETS, "netimg")) if f.lower().endswith(".jpg")]
        maior = max(fotos, key=lambda f: os.path.getsize(os.path.join(ASSETS, "netimg", f)))
        foto = os.path.join(pasta, "netimg", maior)
        shutil.copy(os.path.join(ASSETS, "netimg", maior), foto)
        card = os.path.join(pasta, "card.icd")
        with open(card, "wb") as f:
            f.write(b"[NETCARD]\r\nCorTexto=255\r\nTexto=" + "Feliz Natal & <boas> festas,".encode("cp1252") +
                    b"\xfe\xfe" + "de coração!".encode("cp1252") + b"\r\nMusica=2\r\nImagem=0\r\n" +
                    "Nome=João\r\nRemetente=joao@example.com\r\nDestinatario=maria@example.com\r\n".encode("cp1252"))

        with Servidor() as servidor:
            r = subprocess.run([CLI, "--folder", pasta, "send", card, "--server", servidor.endereco],
                               capture_output=True, text=True, timeout=120)
        check(r.returncode == 0, "the sending failed: %s %s" % (r.stdout, r.stderr))
        check(len(servidor.envelopes) == 1, "one message, not %d" % len(servidor.envelopes))
        if not servidor.envelopes:
            return resultado()
        raw = servidor.envelopes[0].original_content
        check(len(raw) < 1000000, "the message has %d bytes" % len(raw))
        print("message with %s: %d bytes" % (maior, len(raw)))
        raw_path = os.path.join(work, "mensagem.eml")
        with open(raw_path, "wb") as f:
            f.write(raw)

        msg = email.message_from_bytes(raw, policy=email.policy.default)
        arvore = python_tree(msg)
        tipos = [" ".join(l.split()[:2]) for l in arvore]
        check(tipos == ["0 multipart/mixed", "1 multipart/alternative", "2 text/plain", "2 multipart/related",
                        "3 text/html", "3 image/jpeg", "1 text/html"], "structure: %r" % arvore)
        check(arvore == perl_tree(raw_path), "the two parsers disagree:\n%s\n%s" % (arvore, perl_tree(raw_path)))

        partes = list(msg.walk())
        html_part = next(p for p in partes if p.get_content_type() == "text/html")
        jpeg = next(p for p in partes if p.get_content_type() == "image/jpeg")
        anexo = partes[-1]
        with open(os.path.join(pasta, "cartao.htm"), "rb") as f:
            # A text: its line ends are the reader's own.
            check(anexo.get_payload(decode=True).replace(b"\r\n", b"\n") == f.read().replace(b"\r\n", b"\n"),
                  "the attachment's bytes are the page on disk")
        check(anexo.get_content_charset() == "windows-1252", "the page's charset: %r" % anexo.get_content_charset())
        check(anexo.get_filename() == "cartao.htm" and anexo.get_content_disposition() == "attachment",
              "attachment cartao.htm")
        with open(foto, "rb") as f:
            check(jpeg.get_payload(decode=True) == f.read(), "the inline picture is the chosen file")
        check(jpeg.get_content_disposition() == "inline", "the picture is inline")
        cid = jpeg["Content-ID"].strip()[1:-1]
        html = html_part.get_content()
        check(html.count("cid:" + cid) == 1, "the HTML names the picture by its Content-ID")
        # The site's addresses may be read as text; nothing is fetched or linked.
        for proibido in ('src="http', "src='http", "href=", "<script", "<style", "<link", "url("):
            check(proibido not in html.lower(), "the HTML holds %r" % proibido)
        check("Feliz Natal &amp; &lt;boas&gt; festas,<br><br>de coração!<br>" in html, "the card's text, escaped")
        plain = msg.get_body(preferencelist=("plain",)).get_content().splitlines()
        check(plain[0] == "Você recebeu um cartão de natal personalizado." and plain[10] == "Boas Festas!" and
              plain[11:] == ["", "Feliz Natal & <boas> festas,", "", "de coração!"], "plain text: %r" % plain)

        imagem = os.path.join(work, "imagem.jpg")
        shutil.copy(foto, imagem)
        local = html.replace("cid:" + cid, "file://" + imagem)
        picture = Image.open(foto).convert("RGB")
        for name, width in (("email_desktop", 800), ("email_telefone", 360)):
            shot = render(local, imagem, name, width, work)
            background = shot.getpixel((2, 2))
            check(pagina_navegador.diff(background, (0xFF, 0xF8, 0xEC)) <= 2, "%s: pale background %r" % (name, background))
            box = non_background_box(shot, background)
            check(box is not None, name + ": nothing drawn")
            if not box:
                continue
            # At most its own width, or the screen's less the margins (and less a scroll bar when
            # the mail is taller than the screen; its columns are left out).
            widest = min(picture.width, width - 16)
            # The picture's top: the first row drawn almost across that width (the title above it
            # is a line of letters).
            px = shot.load()
            x0 = y0 = None
            for y in range(box[1], box[3]):
                drawn = [x for x in range(width - 15) if pagina_navegador.diff(px[x, y], background) > 24]
                if len(drawn) >= (widest - 20) * 9 // 10:
                    x0, y0, shown_w = drawn[0], y, drawn[-1] + 1 - drawn[0]
                    break
            check(y0 is not None, name + ": no picture drawn")
            if y0 is None:
                continue
            check(widest - 20 <= shown_w <= widest, "%s: the picture is %d wide, not %d" % (name, shown_w, widest))
            shown_h = picture.height * shown_w // picture.width
            check(box[2] <= width, "%s: wider than the screen: %r" % (name, box))
            # The picture's pixels where the picture is drawn.
            crop = shot.crop((x0, y0, x0 + shown_w, y0 + shown_h))
            ref = picture.resize((shown_w, shown_h))
            total = sum(pagina_navegador.diff(crop.getpixel((x, y)), ref.getpixel((x, y)))
                        for y in range(0, shown_h, 5) for x in range(0, shown_w, 5))
            n = len(range(0, shown_h, 5)) * len(range(0, shown_w, 5))
            check(total / n < 16, "%s: the picture is not where it is drawn (mean difference %.1f)" % (name, total / n))
            # The text in red under the picture.
            below = shot.crop((0, y0 + shown_h, width, shot.height))
            vermelhos = sum(1 for p in below.getdata() if p[0] > 180 and p[1] < 60 and p[2] < 60)
            check(vermelhos > 200, "%s: the red text is not drawn (%d red pixels)" % (name, vermelhos))
            print("%s: picture at %r, %d red text pixels" % (name, box, vermelhos))

        # The same page without the picture (the cid unresolved) must look different: the check
        # above does look at pixels.
        shot = render(html, None, "email_sem_imagem", 800, work)
        crop = shot.crop((225, 16, 575, 316))
        check(sum(1 for p in crop.getdata() if pagina_navegador.diff(p, (0xFF, 0xF8, 0xEC)) > 24) < 350 * 300 // 2,
              "without the picture the page still shows one")
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return resultado()


if __name__ == "__main__":
    sys.exit(main())
