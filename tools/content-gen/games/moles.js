const HOLES = 3, HOLE = canvas.width / HOLES;
let moles, score, missed, timer, clock, left;
function start() {
  moles = new Array(HOLES * HOLES).fill(0); score = 0; missed = 0; left = 30;
  clearInterval(timer); clearInterval(clock);
  timer = setInterval(pop, Math.max(350, 900 - LEVEL * 60));
  clock = setInterval(() => { left--; if (left <= 0) { clearInterval(timer); clearInterval(clock); moles.fill(0); } show(); draw(); }, 1000);
  show(); draw();
}
function show() { say(left > 0 ? "得分：" + score + "　剩余 " + left + " 秒" : "时间到！得分：" + score); }
function pop() {
  moles = moles.map(v => Math.max(v - 1, 0));
  moles[Math.floor(random() * moles.length)] = 2;
  draw();
}
function draw() {
  ctx.clearRect(0, 0, canvas.width, canvas.height);
  moles.forEach((v, i) => {
    const x = (i % HOLES) * HOLE + HOLE / 2, y = Math.floor(i / HOLES) * HOLE + HOLE / 2;
    ctx.fillStyle = "#3b2a1a"; ctx.beginPath(); ctx.ellipse(x, y + 40, 60, 22, 0, 0, Math.PI * 2); ctx.fill();
    if (v) {
      ctx.fillStyle = ACCENT; ctx.beginPath(); ctx.arc(x, y + 10, 40, Math.PI, 0); ctx.fillRect(x - 40, y + 10, 80, 30); ctx.fill();
      ctx.fillStyle = "#111"; ctx.beginPath(); ctx.arc(x - 14, y, 5, 0, Math.PI * 2); ctx.arc(x + 14, y, 5, 0, Math.PI * 2); ctx.fill();
    }
  });
}
canvas.addEventListener("click", e => {
  if (left <= 0) return;
  const rect = canvas.getBoundingClientRect();
  const col = Math.floor((e.clientX - rect.left) * canvas.width / rect.width / HOLE);
  const row = Math.floor((e.clientY - rect.top) * canvas.height / rect.height / HOLE);
  const i = row * HOLES + col;
  if (moles[i]) { moles[i] = 0; score += 10; } else { missed++; }
  show(); draw();
});
