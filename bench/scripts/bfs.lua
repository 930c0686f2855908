local queue, dist = {}, {}
local dx = {[0] = 1, -1, 0, 0}
local dy = {[0] = 0, 0, 1, -1}
local n, round = 100, 0
local function open(x, y)
  if x < 0 or y < 0 or x >= n or y >= n then
    return false
  else
    return (x * 7 + y * 13 + round) % 11 ~= 5
  end
end
local total = 0
for r = 1, 10 do
  round = r
  for k = 0, n * n - 1 do
    dist[k] = -1
  end
  dist[0] = 0
  queue[0] = 0
  local head, tail = 0, 1
  while head < tail do
    local cur = queue[head]
    head = head + 1
    local x = cur % n
    local y = cur // n
    for d = 0, 3 do
      local nx = x + dx[d]
      local ny = y + dy[d]
      if open(nx, ny) then
        local k = ny * n + nx
        if dist[k] < 0 then
          dist[k] = dist[cur] + 1
          queue[tail] = k
          tail = tail + 1
        end
      end
    end
  end
  total = total + tail + dist[queue[tail - 1]]
end
print(total)
