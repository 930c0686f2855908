local used, p = {}, {}
local n, count = 0, 0
local function place(pos)
  if pos == n then
    count = count + 1
    return
  end
  local last = p[pos]
  for v = 0, n - 1 do
    if not used[v] and v ~= pos and v - last ~= 1 and last - v ~= 1 then
      used[v] = true
      p[pos + 1] = v
      place(pos + 1)
      used[v] = false
    end
  end
end
local function work(rounds)
  n = 9
  count = 0
  for round = 1, rounds do
    for i = 0, n do
      used[i] = false
      p[i] = -10
    end
    place(0)
  end
  return count
end
print(work(1))
