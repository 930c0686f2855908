local queue, seen = {}, {}
local w, h, round = 120, 80, 0
local tail
local function free(x, y)
  return x >= 0 and x < w and y >= 0 and y < h and ((x ~ y) + round) % 7 ~= 3
end
local function visit(x, y, d)
  if free(x, y) then
    if seen[y * w + x] < 0 then
      seen[y * w + x] = d
      queue[tail] = y * w + x
      tail = tail + 1
    end
  end
end
local total = 0
for r = 1, 10 do
  round = r
  for k = 0, w * h - 1 do seen[k] = -1 end
  seen[0] = 0
  queue[0] = 0
  local head = 0
  tail = 1
  while head < tail do
    local cur = queue[head]
    head = head + 1
    local x, y = cur % w, cur // w
    visit(x + 1, y, seen[cur] + 1)
    visit(x - 1, y, seen[cur] + 1)
    visit(x, y + 1, seen[cur] + 1)
    visit(x, y - 1, seen[cur] + 1)
  end
  total = total + tail * 3 + seen[queue[tail - 1]]
end
print(total)
