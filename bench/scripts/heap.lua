local h = {}
local size = 0
local function HeapPush(v)
  size = size + 1
  local c = size
  h[c] = v
  while c > 1 do
    local p = c // 2
    if h[p] <= h[c] then break end
    h[p], h[c] = h[c], h[p]
    c = p
  end
end
local function HeapPop()
  local result = h[1]
  h[1] = h[size]
  size = size - 1
  local p = 1
  while p * 2 <= size do
    local c = p * 2
    if c < size and h[c + 1] < h[c] then c = c + 1 end
    if h[p] <= h[c] then break end
    h[p], h[c] = h[c], h[p]
    p = c
  end
  return result
end
local total, bad, seed = 0, 0, 7
for round = 1, 10 do
  size = 0
  for i = 1, 5000 do
    seed = (seed * 75 + 74) % 65537
    HeapPush(seed)
  end
  local last = -1
  while size > 0 do
    local x = HeapPop()
    if x < last then bad = bad + 1 end
    last = x
    total = (total + x) % 1000000
  end
end
print(total .. ' ' .. bad)
