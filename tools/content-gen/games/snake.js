const CELLS = 20, SIZE = canvas.width / CELLS;
let snake, direction, queued, food, score, timer, over;
function placeFood() {
  do { food = { x: Math.floor(random() * CELLS), y: Math.floor(random() * CELLS) }; }
  while (snake.some(p => p.x === food.x && p.y === food.y));
}
function start() {
  snake = [{ x: 8, y: 10 }, { x: 7, y: 10 }, { x: 6, y: 10 }];
  direction = { x: 1, y: 0 }; queued = direction; score = 0; over = false;
  placeFood(); clearInterval(timer); timer = setInterval(step, Math.max(60, 170 - LEVEL * 15));
  say("得分：0"); draw();
}
function step() {
  direction = queued;
  const head = { x: snake[0].x + direction.x, y: snake[0].y + direction.y };
  if (head.x < 0 || head.y < 0 || head.x >= CELLS || head.y >= CELLS ||
      snake.some(p => p.x === head.x && p.y === head.y)) {
    over = true; clearInterval(timer); say("游戏结束！得分：" + score); draw(); return;
  }
  snake.unshift(head);
  if (head.x === food.x && head.y === food.y) { score += 10; say("得分：" + score); placeFood(); }
  else snake.pop();
  draw();
}
function draw() {
  ctx.clearRect(0, 0, canvas.width, canvas.height);
  ctx.fillStyle = "#ffcc33";
  ctx.beginPath(); ctx.arc((food.x + .5) * SIZE, (food.y + .5) * SIZE, SIZE * .4, 0, Math.PI * 2); ctx.fill();
  snake.forEach((p, i) => {
    ctx.fillStyle = i === 0 ? "#ffffff" : ACCENT;
    ctx.fillRect(p.x * SIZE + 1, p.y * SIZE + 1, SIZE - 2, SIZE - 2);
  });
  if (over) { ctx.fillStyle = "rgba(0,0,0,.5)"; ctx.fillRect(0, 0, canvas.width, canvas.height); }
}
const KEYS = { ArrowUp: [0, -1], ArrowDown: [0, 1], ArrowLeft: [-1, 0], ArrowRight: [1, 0],
               w: [0, -1], s: [0, 1], a: [-1, 0], d: [1, 0] };
document.addEventListener("keydown", e => {
  const k = KEYS[e.key]; if (!k) return;
  e.preventDefault();
  if (k[0] !== -direction.x || k[1] !== -direction.y) queued = { x: k[0], y: k[1] };
});
