const N = 4, TILE = canvas.width / N;
let grid, score;
function addTile() {
  const empty = [];
  grid.forEach((v, i) => { if (!v) empty.push(i); });
  if (empty.length) grid[empty[Math.floor(random() * empty.length)]] = random() < .9 ? 2 : 4;
}
function start() { grid = new Array(N * N).fill(0); score = 0; addTile(); addTile(); say("得分：0"); draw(); }
function line(i, k, dir) {
  // index of the k-th cell of line i when moving in dir
  if (dir === "left") return i * N + k;
  if (dir === "right") return i * N + (N - 1 - k);
  if (dir === "up") return k * N + i;
  return (N - 1 - k) * N + i;
}
function move(dir) {
  let moved = false;
  for (let i = 0; i < N; i++) {
    const values = [];
    for (let k = 0; k < N; k++) { const v = grid[line(i, k, dir)]; if (v) values.push(v); }
    const merged = [];
    for (let k = 0; k < values.length; k++) {
      if (values[k] === values[k + 1]) { merged.push(values[k] * 2); score += values[k] * 2; k++; }
      else merged.push(values[k]);
    }
    for (let k = 0; k < N; k++) {
      const v = merged[k] || 0, at = line(i, k, dir);
      if (grid[at] !== v) { grid[at] = v; moved = true; }
    }
  }
  if (moved) addTile();
  const stuck = grid.every((v, i) => v && (i % N === N - 1 || v !== grid[i + 1]) && (i >= N * (N - 1) || v !== grid[i + N]));
  say(stuck ? "无路可走！得分：" + score : "得分：" + score);
  draw();
}
function draw() {
  ctx.clearRect(0, 0, canvas.width, canvas.height);
  ctx.textAlign = "center"; ctx.textBaseline = "middle";
  grid.forEach((v, i) => {
    const x = (i % N) * TILE, y = Math.floor(i / N) * TILE;
    ctx.fillStyle = v ? `hsl(${(Math.log2(v) * 28 + SEED) % 360},65%,${70 - Math.log2(v) * 3}%)` : "rgba(255,255,255,.12)";
    ctx.fillRect(x + 6, y + 6, TILE - 12, TILE - 12);
    if (v) { ctx.fillStyle = "#222"; ctx.font = (v < 1000 ? 44 : 32) + "px sans-serif"; ctx.fillText(v, x + TILE / 2, y + TILE / 2); }
  });
}
const DIRS = { ArrowLeft: "left", ArrowRight: "right", ArrowUp: "up", ArrowDown: "down", a: "left", d: "right", w: "up", s: "down" };
document.addEventListener("keydown", e => { const d = DIRS[e.key]; if (d) { e.preventDefault(); move(d); } });
