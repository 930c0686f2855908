local w, taken = {}, {}
local n, target, count = 0, 0, 0
local function search(start, sum)
  if sum == target then
    count = count + 1
    return
  end
  for i = start, n - 1 do
    if not taken[i] and sum + w[i] <= target then
      taken[i + 1] = true
      search(i + 1, sum + w[i])
      taken[i + 1] = false
    end
  end
end
local function work(rounds)
  n = 24
  target = 60
  for i = 0, n - 1 do w[i] = (i * 7) % 11 + 2 end
  count = 0
  for round = 1, rounds do
    for i = 0, n do taken[i] = false end
    search(0, 0)
  end
  return count
end
print(work(4))
