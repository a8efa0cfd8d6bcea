const ROWS = 4 + (LEVEL % 3), COLS = 8, BRICK_W = canvas.width / COLS, BRICK_H = 22;
let bricks, ball, paddle, score, lives, running, frame;
function start() {
  bricks = [];
  for (let r = 0; r < ROWS; r++) for (let c = 0; c < COLS; c++) bricks.push({ r, c, alive: true });
  paddle = { x: canvas.width / 2 - 45, w: 90 };
  score = 0; lives = 3; running = true; serve();
  cancelAnimationFrame(frame); frame = requestAnimationFrame(loop); say("得分：0　生命：3");
}
function serve() {
  const speed = 3 + LEVEL * .4;
  ball = { x: canvas.width / 2, y: canvas.height - 60, dx: (random() < .5 ? -1 : 1) * speed * .7, dy: -speed };
}
function loop() {
  ball.x += ball.dx; ball.y += ball.dy;
  if (ball.x < 6 || ball.x > canvas.width - 6) ball.dx = -ball.dx;
  if (ball.y < 6) ball.dy = -ball.dy;
  if (ball.y > canvas.height - 30 && ball.y < canvas.height - 18 && ball.x > paddle.x && ball.x < paddle.x + paddle.w) {
    ball.dy = -Math.abs(ball.dy); ball.dx += (ball.x - (paddle.x + paddle.w / 2)) / 20;
  }
  for (const b of bricks) {
    if (!b.alive) continue;
    const x = b.c * BRICK_W, y = 40 + b.r * BRICK_H;
    if (ball.x > x && ball.x < x + BRICK_W && ball.y > y && ball.y < y + BRICK_H) {
      b.alive = false; ball.dy = -ball.dy; score += 10; break;
    }
  }
  if (ball.y > canvas.height) { lives--; if (lives <= 0) running = false; else serve(); }
  const left = bricks.filter(b => b.alive).length;
  if (left === 0) running = false;
  say(running ? "得分：" + score + "　生命：" + lives : (left === 0 ? "全部击碎！得分：" : "游戏结束！得分：") + score);
  draw();
  if (running) frame = requestAnimationFrame(loop);
}
function draw() {
  ctx.clearRect(0, 0, canvas.width, canvas.height);
  for (const b of bricks) {
    if (!b.alive) continue;
    ctx.fillStyle = `hsl(${(b.r * 50 + SEED) % 360},70%,60%)`;
    ctx.fillRect(b.c * BRICK_W + 2, 40 + b.r * BRICK_H + 2, BRICK_W - 4, BRICK_H - 4);
  }
  ctx.fillStyle = ACCENT; ctx.fillRect(paddle.x, canvas.height - 28, paddle.w, 10);
  ctx.fillStyle = "#fff"; ctx.beginPath(); ctx.arc(ball.x, ball.y, 6, 0, Math.PI * 2); ctx.fill();
}
function movePaddle(clientX) {
  const rect = canvas.getBoundingClientRect();
  paddle.x = Math.min(Math.max((clientX - rect.left) * canvas.width / rect.width - paddle.w / 2, 0), canvas.width - paddle.w);
}
canvas.addEventListener("mousemove", e => movePaddle(e.clientX));
canvas.addEventListener("touchmove", e => movePaddle(e.touches[0].clientX));
document.addEventListener("keydown", e => {
  if (e.key === "ArrowLeft") paddle.x = Math.max(paddle.x - 30, 0);
  if (e.key === "ArrowRight") paddle.x = Math.min(paddle.x + 30, canvas.width - paddle.w);
});
