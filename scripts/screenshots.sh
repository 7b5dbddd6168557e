#!/usr/bin/env bash
# Regenerates the README's screenshots (docs/screenshots/*.png) from the current build: every shot
# is the real window at 1280x800, rendered offscreen on a throw-away home filled with the demo
# pharmacy of `quorvel-pharmacy --demo-data`. Run after changing a screen; commit the PNGs.
#   --themes   instead, every main screen at 1366x768 in the Light and the Dark theme, into
#              docs/screenshots/themes/<theme>/ (look at both after changing colours).
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ ! -d build ]]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build build --target quorvel-screenshot >/dev/null
out=docs/screenshots
size=1280x800
extra=()
shot() {
  local name=$1 log
  shift
  mkdir -p "$out"
  rm -f "$out/$name.png"
  if ! log=$(./build/quorvel-screenshot --size "$size" --out "$out/$name.png" "${extra[@]}" "$@" 2>&1) ||
     [[ ! -s "$out/$name.png" ]]; then
    echo "$log" >&2
    echo "failed: $name" >&2
    exit 1
  fi
  echo "$out/$name.png"
}
screens() {
  shot login --role none --route /login
  shot dashboard --role admin --route /dashboard
  shot inventory --role admin --route /inventory
  shot sales --role cashier --route /sales \
    --enter "searchField=Amoxicillin 500mg" --enter "searchField=Paracetamol 500mg" \
    --enter "searchField=Salbutamol Inhaler" --set "customerNameField=Sarah Namuli"
  shot reports-sales --role admin --route /reports --tab "Sales Overview"
  shot reports-best-sellers --role admin --route /reports --tab "Best Sellers"
  shot reports-stock-movements --role admin --route /reports --tab "Stock Movements"
  shot deliveries --role stockmanager --route /deliveries --enter "deliveryReference=INV-2231" \
    --enter "deliveryDrugSearch=Amoxicillin 500mg" --keys "deliveryQuantity=120|"
  shot stock-take --role stockmanager --route /stock-take --keys "stockTakeTable=240|1195|"
  shot stock-card --role stockmanager --route /inventory --stock-card AMX-2401
  shot users --role admin --route /users
  shot settings --role admin --route /settings
  shot settings-backup --role admin --route /settings --tab "Backup & Restore"
  shot receipt-preview --role cashier --route /sales --enter "searchField=Amoxicillin 500mg" \
    --click completeSaleButton --preview --wait 1000
}
if [[ "${1:-}" == "--themes" ]]; then
  size=1366x768
  for theme in Light Dark; do
    out="docs/screenshots/themes/${theme,,}"
    extra=(--theme "$theme")
    screens
  done
  echo "Screenshots written to docs/screenshots/themes/"
else
  screens
  echo "Screenshots written to $out/"
fi
