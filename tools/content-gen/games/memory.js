const SIDE = 4, CARD = canvas.width / SIDE;
const SYMBOLS = ["★", "♥", "♣", "♦", "☀", "☂", "♞", "✿"];
let cards, open, found, moves, lock;
function start() {
  cards = [];
  SYMBOLS.forEach((s, i) => { cards.push({ s, i, up: false }); cards.push({ s, i, up: false }); });
  for (let i = cards.length - 1; i > 0; i--) { const j = Math.floor(random() * (i + 1)); [cards[i], cards[j]] = [cards[j], cards[i]]; }
  open = []; found = 0; moves = 0; lock = false; say("翻开两张相同的牌"); draw();
}
function draw() {
  ctx.clearRect(0, 0, canvas.width, canvas.height);
  ctx.textAlign = "center"; ctx.textBaseline = "middle"; ctx.font = "48px sans-serif";
  cards.forEach((card, n) => {
    const x = (n % SIDE) * CARD, y = Math.floor(n / SIDE) * CARD;
    ctx.fillStyle = card.up ? "#fafafa" : ACCENT;
    ctx.fillRect(x + 6, y + 6, CARD - 12, CARD - 12);
    if (card.up) { ctx.fillStyle = `hsl(${card.i * 45},70%,40%)`; ctx.fillText(card.s, x + CARD / 2, y + CARD / 2); }
  });
}
canvas.addEventListener("click", e => {
  if (lock) return;
  const rect = canvas.getBoundingClientRect();
  const col = Math.floor((e.clientX - rect.left) * canvas.width / rect.width / CARD);
  const row = Math.floor((e.clientY - rect.top) * canvas.height / rect.height / CARD);
  const card = cards[row * SIDE + col];
  if (!card || card.up) return;
  card.up = true; open.push(card); draw();
  if (open.length < 2) return;
  moves++;
  if (open[0].s === open[1].s) {
    found++; open = [];
    say(found === SYMBOLS.length ? "完成！共用 " + moves + " 步" : "步数：" + moves);
  } else {
    lock = true; say("步数：" + moves);
    setTimeout(() => { open.forEach(c => c.up = false); open = []; lock = false; draw(); }, 700 - LEVEL * 40);
  }
});
