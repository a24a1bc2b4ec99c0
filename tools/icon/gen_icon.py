#!/usr/bin/env python3
"""Draws Lumiral's application icon: a Christmas card standing on its fold, a tree on its cover.

Writes packaging/icons/lumiral.svg and renders it to PNG at the sizes the desktop asks for with
rsvg-convert (Debian's librsvg2-bin). The shapes are large and few, so the icon still reads as "a
card with a tree" at 16 pixels.

    tools/icon/gen_icon.py [OUTPUT_FOLDER]
"""
import os
import subprocess
import sys

SIZES = (16, 32, 48, 128, 256)

SVG = """<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
  <title>Lumiral</title>
  <defs>
    <linearGradient id="capa" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#fffdf6"/>
      <stop offset="1" stop-color="#f1e6cc"/>
    </linearGradient>
    <linearGradient id="verso" x1="0" y1="0" x2="1" y2="0">
      <stop offset="0" stop-color="#b71c1c"/>
      <stop offset="1" stop-color="#8e1414"/>
    </linearGradient>
    <linearGradient id="arvore" x1="0" y1="0" x2="0" y2="1">
      <stop offset="0" stop-color="#2e9d4a"/>
      <stop offset="1" stop-color="#156b2c"/>
    </linearGradient>
  </defs>
  <!-- shadow on the table -->
  <ellipse cx="128" cy="236" rx="104" ry="10" fill="#000000" fill-opacity="0.18"/>
  <!-- the card's back panel, seen behind the cover -->
  <path d="M 40 26 L 214 14 L 222 228 L 48 232 Z" fill="url(#verso)" stroke="#6d0f0f" stroke-width="4" stroke-linejoin="round"/>
  <!-- the cover -->
  <path d="M 28 30 L 200 22 L 208 232 L 36 236 Z" fill="url(#capa)" stroke="#8a6d2f" stroke-width="5" stroke-linejoin="round"/>
  <!-- gold frame on the cover -->
  <path d="M 46 46 L 184 40 L 190 216 L 52 220 Z" fill="none" stroke="#d4a017" stroke-width="6" stroke-linejoin="round"/>
  <!-- the tree: three tiers and a trunk -->
  <rect x="106" y="178" width="22" height="26" rx="3" fill="#6d4c2f"/>
  <path d="M 117 70 L 160 128 L 74 128 Z" fill="url(#arvore)" stroke="#0f4d20" stroke-width="4" stroke-linejoin="round"/>
  <path d="M 117 96 L 170 158 L 64 158 Z" fill="url(#arvore)" stroke="#0f4d20" stroke-width="4" stroke-linejoin="round"/>
  <path d="M 117 122 L 178 186 L 56 186 Z" fill="url(#arvore)" stroke="#0f4d20" stroke-width="4" stroke-linejoin="round"/>
  <!-- baubles -->
  <circle cx="98" cy="150" r="7" fill="#e53935"/>
  <circle cx="138" cy="140" r="7" fill="#fbc02d"/>
  <circle cx="120" cy="172" r="7" fill="#1e88e5"/>
  <circle cx="150" cy="176" r="7" fill="#e53935"/>
  <circle cx="86" cy="178" r="6" fill="#fbc02d"/>
  <!-- the star -->
  <path d="M 117 36 L 124.6 55.5 L 145.5 56.7 L 129.3 70 L 134.6 90.3 L 117 79 L 99.4 90.3 L 104.7 70 L 88.5 56.7 L 109.4 55.5 Z"
        fill="#ffd54f" stroke="#c79100" stroke-width="3" stroke-linejoin="round"/>
</svg>
"""


def main():
    repo = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(repo, "packaging", "icons")
    os.makedirs(out, exist_ok=True)
    svg = os.path.join(out, "lumiral.svg")
    with open(svg, "w", encoding="utf-8") as f:
        f.write(SVG)
    for size in SIZES:
        png = os.path.join(out, "lumiral-%d.png" % size)
        subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", png, svg], check=True)
    print("wrote", svg, "and", ", ".join("%d px" % s for s in SIZES))


if __name__ == "__main__":
    main()
