local queue, dist = {}, {}
local dx = {[0] = 1, -1, 0, 0}
local dy = {[0] = 0, 0, 1, -1}
local n, round, head, tail = 100, 0, 0, 0
local function open(x, y)
  if x < 0 or y < 0 or x >= n or y >= n then
    return false
  else
    return (x * 7 + y * 13 + round) % 11 ~= 5
  end
end
local function push(v)
  queue[tail] = v
  tail = tail + 1
end
local function pop()
  local v = queue[head]
  head = head + 1
  return v
end
local total = 0
for r = 1, 10 do
  round = r
  for k = 0, n * n - 1 do
    dist[k] = -1
  end
  dist[0] = 0
  head, tail = 0, 0
  push(0)
  while head < tail do
    local cur = pop()
    local x = cur % n
    local y = cur // n
    for d = 0, 3 do
      local nx = x + dx[d]
      local ny = y + dy[d]
      if open(nx, ny) then
        local k = ny * n + nx
        if dist[k] < 0 then
          dist[k] = dist[cur] + 1
          push(k)
        end
      end
    end
  end
  total = total + tail + dist[queue[tail - 1]]
end
print(total)
